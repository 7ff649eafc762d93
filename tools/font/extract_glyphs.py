#!/usr/bin/python3
"""Writes the characters the game shows: printable ASCII plus every CJK character (and CJK or
full-width punctuation) found inside double-quoted texts of the given documents.

usage: extract_glyphs.py OUTPUT DOCUMENT...
"""
import re
import sys


def is_cjk(ch):
    code = ord(ch)
    return (0x4E00 <= code <= 0x9FFF or 0x3400 <= code <= 0x4DBF or 0x3000 <= code <= 0x303F
            or 0xFF00 <= code <= 0xFFEF or 0x2000 <= code <= 0x206F and code not in range(0x2000, 0x2010))


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    found = set()
    for document in sys.argv[2:]:
        with open(document, encoding="utf-8") as f:
            text = f.read()
        for quoted in re.findall(r'"([^"\n]*)"', text):
            found.update(ch for ch in quoted if is_cjk(ch))
    ascii_part = "".join(chr(c) for c in range(0x20, 0x7F))
    cjk_part = "".join(sorted(found))
    with open(sys.argv[1], "w", encoding="utf-8") as out:
        out.write(ascii_part + "\n" + cjk_part + "\n")
    print(f"{len(ascii_part)} ASCII and {len(cjk_part)} other characters written to {sys.argv[1]}")


if __name__ == "__main__":
    main()
