#!/usr/bin/env bash
# The QA bot: plays every level from every value of its progress key with the built-in player
# (headless, --autoplay) and prints a table of levels x variants with the outcome, the answer
# given and the times from the level's load to its verdict and to its hand-off. Ends non-zero
# when any run stalls (the autoplay watch's exit status 3) or fails.
#
#   bash scripts/qa.sh                    # builds first if needed; every level
#   QA_LEVELS="3 13" QA_SEED=4 bash scripts/qa.sh
#   MORSELA=path/to/morsela bash scripts/qa.sh   # a binary already built (no build step)
#   QA_ARGS="--content DIR" bash scripts/qa.sh    # more arguments for every run
set -uo pipefail
cd "$(dirname "$0")/.."
if [ -z "${MORSELA:-}" ]; then
  bash scripts/install-deps.sh && bash scripts/build.sh release >/dev/null || exit 1
  MORSELA=./build/release/app/morsela
fi
seed="${QA_SEED:-1}"
work="$(mktemp -d /tmp/morsela-qa-XXXXXX)"
trap 'rm -rf "$work"' EXIT

# One field of a report line (the report writes its keys in a fixed order, strings quoted).
field() { sed -n "s/.*\"$2\":\(\"[^\"]*\"\|[-0-9.]*\).*/\1/p" <<<"$1" | tr -d '"'; }

printf '%-6s %-8s %-8s %-14s %10s %10s\n' level variant outcome answer verdict_s handoff_s
stalls=0
failures=0
while read -r level variants; do
  [ "$level" = 0 ] && continue
  if [ -n "${QA_LEVELS:-}" ] && [[ " $QA_LEVELS " != *" $level "* ]]; then continue; fi
  for variant in ${variants:--}; do
    run="$work/$level-$variant"
    mkdir -p "$run/data"
    args=(--headless --data-dir "$run/data" --level "$level" --autoplay --seed "$seed" --quit-after 75 --report "$run/report.jsonl")
    [ "$variant" != - ] && args+=(--variant "$variant")
    # shellcheck disable=SC2206  # QA_ARGS is split into words on purpose
    args+=(${QA_ARGS:-})
    "$MORSELA" "${args[@]}" >"$run/output.log" 2>&1
    status=$?
    visit="$(grep -m1 "\"scene\":\"$level\"" "$run/report.jsonl" 2>/dev/null)"
    outcome="$(field "$visit" verdict)"
    [ -z "$outcome" ] && outcome="none"
    # The autoplay watch's stall (status 3), or a level that came to nothing before the run's end.
    if [ "$status" = 3 ] || { [ -n "$visit" ] && [ "$outcome" = none ] && [ "$(field "$visit" toHandOff)" = -1.0 ]; }; then
      outcome="STALL"
      stalls=$((stalls + 1))
    elif [ "$status" != 0 ] || [ -z "$visit" ]; then
      outcome="FAILED($status)"
      failures=$((failures + 1))
    fi
    printf '%-6s %-8s %-8s %-14s %10s %10s\n' "$level" "$variant" "$outcome" "$(field "$visit" answer)" \
      "$(field "$visit" toVerdict)" "$(field "$visit" toHandOff)"
    if [ "$outcome" = STALL ] || [[ "$outcome" = FAILED* ]]; then
      sed 's/^/    /' "$run/output.log" | grep -v '^    seed ' | tail -3
    fi
  done
done < <("$MORSELA" --list-levels)

echo "qa: $stalls stalled, $failures failed"
[ "$stalls" = 0 ] && [ "$failures" = 0 ]
