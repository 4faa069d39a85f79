#!/usr/bin/env bash
# Formats C++ sources with the house style (.clang-format at the root).
#   bash scripts/format.sh               # every tracked .cpp and .h file of the tree
#   bash scripts/format.sh FILE...       # just these
#   bash scripts/format.sh --check       # changes nothing; lists the files that would change
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$format" ]; then
  echo "format.sh: clang-format is not installed (bash scripts/install-deps.sh installs it)" >&2
  exit 2
fi
check=0
if [ "${1:-}" = "--check" ]; then check=1; shift; fi
if [ $# -gt 0 ]; then files=("$@"); else mapfile -t files < <(git ls-files '*.cpp' '*.h'); fi
if [ $check -eq 1 ]; then
  status=0
  for f in "${files[@]}"; do
    if ! "$format" --style=file "$f" | cmp -s "$f" -; then echo "$f"; status=1; fi
  done
  exit $status
fi
"$format" --style=file -i "${files[@]}"
