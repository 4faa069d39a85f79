#!/usr/bin/env bash
# Runs every scene generator into a copy of content/ and fails when what it writes differs
# from the files in the tree: a generated scene, prefab or materials file edited by hand, or a
# generator changed without running it. Run it from anywhere; the test suite runs it too.
#   bash tools/scenegen/check.sh            # exit 0: every generated file is as its generator writes it
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
work=$(mktemp -d /tmp/morsela-scenegen-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -r "$repo/content" "$work/content"
mkdir "$work/view"
export MORSELA_CONTENT="$work/content" MORSELA_VIEW_SCENES="$work/view"
for generator in morsela_art/make_prefabs.py objects/make_scenes.py drag/gen13.py drag/gen14.py drag/gen15.py; do
  python3 "$here/$generator" >/dev/null
done
status=0
if ! diff -r "$repo/content" "$work/content" >"$work/content.diff"; then
  echo "content/ differs from what its generators write (run them, or edit the generator, not the JSON):"
  head -n 40 "$work/content.diff"
  status=1
fi
if ! diff -r "$here/morsela_art/scenes" "$work/view" >"$work/view.diff"; then
  echo "tools/scenegen/morsela_art/scenes differs from what make_prefabs.py writes:"
  head -n 40 "$work/view.diff"
  status=1
fi
exit $status
