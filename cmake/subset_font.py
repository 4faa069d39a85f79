"""Cuts one face of a font collection down to the characters a string table uses.

    subset_font.py --texts content/lang/ja.json --font NotoSansCJK-Bold.ttc \
                   --family "Noto Sans CJK JP" --out build/fonts/noto-cjk-jp-bold.otf

Keeps printable ASCII too (numbers, network names, the X of "tap X"), and the kerning the
game's text layout reads. Runs at build time with Debian's python3-fonttools.
"""
import argparse
import json
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection


def characters(texts_path):
    with open(texts_path, encoding="utf-8") as f:
        table = json.load(f)
    chars = set(chr(c) for c in range(0x20, 0x7F))
    chars.update("\u00a0\u2026\u3001\u3002\u300c\u300d\u30fb\uff01\uff1f")  # a few marks texts may grow into
    chars.update(table.get("name", ""))  # the settings panel shows the language's own name
    for value in table.get("texts", {}).values():
        forms = value.values() if isinstance(value, dict) else [value]
        for text in forms:
            chars.update(text)
    return "".join(sorted(chars))


def font_number(collection_path, family):
    for i, font in enumerate(TTCollection(collection_path).fonts):
        if font["name"].getDebugName(1) == family:
            return i
    sys.exit("%s: no face of the family \"%s\"" % (collection_path, family))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--texts", required=True)
    parser.add_argument("--font", required=True)
    parser.add_argument("--family", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    options = subset.Options()
    options.font_number = font_number(args.font, args.family)
    options.layout_features = ["kern", "palt"]
    options.hinting = False  # the atlas bakes a distance field; hints do nothing there
    options.desubroutinize = True
    options.notdef_outline = True
    font = subset.load_font(args.font, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=characters(args.texts))
    subsetter.subset(font)
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    temporary = args.out + ".part"
    subset.save_font(font, temporary, options)
    os.replace(temporary, args.out)  # never a half-written font for a build that stops here


if __name__ == "__main__":
    main()
