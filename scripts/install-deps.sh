#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Morsela needs.
# Packages already present are skipped, so a second run is quick and quiet.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  python3
  libsdl2-dev libepoxy-dev libgl1-mesa-dri libegl-mesa0
  libopenal-dev libopenal1
  libbullet-dev
  libsqlite3-dev libimgui-dev
  nlohmann-json3-dev libglm-dev libstb-dev zlib1g-dev
  fonts-dejavu-core
  fonts-noto-cjk python3-fonttools
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang clang-format libclang-rt-14-dev llvm
  xvfb xauth xdotool x11-utils
  emscripten nodejs npm chromium dpkg-dev
)

# The browser build fetches Bullet's Debian source package (apt-get source), which needs a
# deb-src entry: when there is none, one is made beside each deb entry, for the same archives.
add_source_entries() {
  if grep -Rqs -e '^Types:.*deb-src' -e '^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then return 1; fi
  local stanzas="" lines=""
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    stanzas+="$(awk 'BEGIN { RS = ""; ORS = "\n\n" } /(^|\n)Types: deb(\n|$)/ { sub(/Types: deb/, "Types: deb-src"); print }' "$f")"$'\n\n'
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    lines+="$(sed -n 's/^deb \(.*\)/deb-src \1/p' "$f")"$'\n'
  done
  [ -n "${stanzas//[$'\n']/}${lines//[$'\n']/}" ] || return 1
  echo "Adding deb-src entries beside the deb ones, for the browser build's source packages"
  if [ -n "${stanzas//[$'\n']/}" ]; then printf '%s' "$stanzas" | "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/morsela-deb-src.sources >/dev/null; fi
  if [ -n "${lines//[$'\n']/}" ]; then printf '%s' "$lines" | "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/morsela-deb-src.list >/dev/null; fi
}

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
if add_source_entries; then "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq; fi

missing=()
for p in "${packages[@]}"; do
  # A Node.js from elsewhere brings its own npm, which Debian's npm package would conflict with.
  if [ "$p" = npm ] && command -v npm >/dev/null; then continue; fi
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
"${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
