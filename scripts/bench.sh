#!/usr/bin/env bash
# Builds the release tree, runs every benchmark and ends with one line per speed goal:
#   GOAL <name> ours=<value><unit> anchor=<value><unit> ratio=<r> goal=<=x> ok|short
# Takes a few minutes; not part of the tests. Extra arguments go to the bench executable
# (e.g. --benchmark_min_time=0.1). The machine's load is printed first and last, since
# every figure here depends on it.
set -euo pipefail
cd "$(dirname "$0")/.."

# tweeny is the tween bench's yardstick and nothing else's, so only this script installs it.
if ! dpkg-query -W -f='${Status}' libtweeny-dev 2>/dev/null | grep -q "install ok installed"; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends libtweeny-dev ||
    echo "bench: libtweeny-dev could not be installed; the tween goal is left without its yardstick" >&2
fi
bash scripts/install-deps.sh
cmake --preset release >/dev/null
out=build/release/bench
mkdir -p "$out"
cmake --build --preset release -j"$(( $(nproc) < 6 ? $(nproc) : 6 ))" \
  --target morsela morsela_bench morsela_bare_start morsela_goals >"$out/build.txt" 2>&1 || {
  tail -30 "$out/build.txt"
  exit 1
}

# The window goal needs a display: a virtual one when there is none.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash "$0" "$@"
fi

echo "load before: $(uptime)"
# Two bench processes: the start-ups first, in one that has not grown (a program started from a
# process is charged that process's peak memory), then everything else. The game's debug log
# goes to stdout in the cycle benches, so the console tables are kept in files.
run_bench() {  # NAME FILTER [ARGS...]
  local name=$1 filter=$2
  shift 2
  "$out/morsela_bench" --benchmark_filter="$filter" --benchmark_out="$out/$name.json" \
    --benchmark_out_format=json --benchmark_counters_tabular=false "$@" >"$out/$name.txt" 2>&1 || {
    tail -20 "$out/$name.txt"
    exit 1
  }
  grep -E '^[A-Za-z]+(/|[[:space:]]).*(ms|us|ns)[[:space:]]' "$out/$name.txt" || true
}
run_bench start 'firstPresent' "$@"
run_bench rest '-firstPresent|drawLevel|logicLevel' "$@"
echo "load after: $(uptime)"
echo "(consoles and results: $out/start.txt, $out/rest.txt, $out/start.json, $out/rest.json)"
# The browser page's first frame and its frame work in every level, when there is a browser
# build (bash scripts/web.sh build, or the browser test) to measure.
if [ -f build/web/index.html ] && [ -d tests/web/node_modules/puppeteer-core ]; then
  node tests/web/page-bench.js 5 >"$out/web.txt" 2>&1 || tail -5 "$out/web.txt"
  grep -E '^(heaviest|median|GOAL)' "$out/web.txt" || true
  echo "(the page's timings: $out/web.txt)"
else
  echo "GOAL web_first_frame not measured: no browser build (bash scripts/web.sh build, then bash scripts/web-test.sh once for its client)"
fi
"$out/morsela_goals" "$out/start.json" "$out/rest.json"
