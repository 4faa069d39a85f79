#!/usr/bin/env bash
# The game in a browser.
#   bash scripts/web.sh          installs what is missing, builds into build/web/ and serves it
#                                on http://127.0.0.1:8080
#   bash scripts/web.sh build    installs what is missing and builds into build/web/ only
# MORSELA_JOBS sets the build's parallel jobs (default: every core).
#
# Bullet is built for the web from Debian's source package, fetched with apt-get source into
# build/web-deps/ (once; a second build reuses it). The icons are drawn by the game's own sprite
# art with a small desktop program (web/icons), so the desktop build's packages are needed too.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
mode="${1:-serve}"
case "$mode" in serve|build) ;; *) echo "usage: bash scripts/web.sh [build]" >&2; exit 2 ;; esac
jobs="${MORSELA_JOBS:-$(nproc)}"

bash scripts/install-deps.sh
# Debian's emscripten finds its node modules there.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

deps="$root/build/web-deps"
prefix="$deps/bullet"
if [ ! -f "$prefix/.built" ]; then
  echo "web: Bullet from Debian's source package"
  rm -rf "$deps/src" "$deps/bullet-build" "$prefix"
  mkdir -p "$deps/src"
  (cd "$deps/src" && apt-get source -qq bullet >/dev/null)
  src="$(find "$deps/src" -mindepth 1 -maxdepth 1 -type d -name 'bullet*' | head -n 1)"
  [ -n "$src" ] || { echo "web: apt-get source bullet gave no source folder" >&2; exit 1; }
  emcmake cmake -S "$src" -B "$deps/bullet-build" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF -DUSE_DOUBLE_PRECISION=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF \
    -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
    -DBUILD_BULLET3=OFF -DUSE_GLUT=OFF -DINSTALL_LIBS=OFF >/dev/null
  cmake --build "$deps/bullet-build" -j"$jobs" --target LinearMath BulletCollision BulletDynamics
  mkdir -p "$prefix/lib" "$prefix/include/bullet"
  find "$deps/bullet-build" -name 'lib*.a' -exec cp {} "$prefix/lib/" \;
  (cd "$src/src" && find . -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)
  touch "$prefix/.built"
fi

out="$root/build/web"
echo "web: the game"
emcmake cmake -S "$root" -B "$root/build/web-cmake" -DCMAKE_BUILD_TYPE=Release \
  -DMORSELA_WEB_DEPS="$prefix" -DMORSELA_WEB_OUT="$out" >/dev/null
cmake --build "$root/build/web-cmake" -j"$jobs" --target morsela

echo "web: icons, manifest and service worker"
cmake --preset release >/dev/null
cmake --build --preset release -j"$jobs" --target morsela_icons
mkdir -p "$out/icons"
"$root/build/release/web/icons/morsela_icons" "$out/icons"
cp "$root/web/manifest.webmanifest" "$out/"
node "$root/web/make-sw.js" "$out"

if [ "$mode" = build ]; then
  echo "web: built into build/web/"
  exit 0
fi
echo "web: serving build/web/ on http://127.0.0.1:8080 (Ctrl-C stops)"
exec node "$root/web/serve.js" "$out" 8080
