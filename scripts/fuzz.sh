#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, address and undefined-behaviour sanitizers, in build/fuzz)
# and runs each for SECONDS (default 60), one after the other:
#   scene_loader  scene text through the scene loader, seeded from content/
#   input_script  input-script text through the parser and the script player
#
#   bash scripts/fuzz.sh [SECONDS]
#
# The corpus a run grows is kept in build/fuzz/corpus/TARGET, so later runs go on from it.
# A crash (or a hang or runaway memory) fails the run and names the reproducer; keep it in
# tests/fuzz/regressions/TARGET/ with the fix, where the ordinary test suite replays it.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
case "$seconds" in
  ''|*[!0-9]*) echo "fuzz.sh: SECONDS must be a whole number of seconds, not \"$seconds\"" >&2; exit 2 ;;
esac

bash scripts/install-deps.sh
build=build/fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"${JOBS:-$(nproc)}" >/dev/null

# Seeds: the scenes and prefabs of content/ cut into small scenes, and the autoplay scripts.
rm -rf "$build/seeds"
"$build/tests/fuzz/fuzz_make_seeds" content "$build/seeds/scene_loader" >/dev/null
mkdir -p "$build/seeds/input_script"
cp content/autoplay/*.script "$build/seeds/input_script/"

failed=0
for target in scene_loader input_script; do
  corpus="$build/corpus/$target"
  crashes="$build/crashes/$target"
  log="$build/logs/$target.log"
  mkdir -p "$corpus" "$crashes" "$(dirname "$log")"
  status=0
  # Inputs up to 16 KB (a scene's part; whole scenes reach it only by their seeds), 10 s each.
  "$build/tests/fuzz/fuzz_$target" "$corpus" "$build/seeds/$target" "tests/fuzz/regressions/$target" \
    -dict="tests/fuzz/$target.dict" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
    -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$crashes/" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  reproducers=$(sed -n 's/.*Test unit written to \([^ ]*\).*/\1/p' "$log")
  if [ "$status" -ne 0 ] || [ -n "$reproducers" ]; then
    failed=1
    echo "fuzz.sh: $target FAILED after ${runs:-?} runs (exit $status; log: $log)" >&2
    grep -E "ERROR: |runtime error|SUMMARY" "$log" | head -n 10 >&2 || true
    for f in $reproducers; do
      echo "fuzz.sh: reproducer: $f  (replay: $build/tests/fuzz/fuzz_$target $f)" >&2
    done
  else
    echo "fuzz.sh: $target: ${runs:-?} runs in ${seconds} s, no crash"
  fi
done
exit "$failed"
