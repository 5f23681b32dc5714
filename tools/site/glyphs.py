#!/usr/bin/python3
"""Writes the characters the game can draw, for cutting the page's fonts down to them.

Usage: glyphs.py OUTPUT ROOT...

Every character of the C++ sources and scene files under the ROOTs counts (the texts of scenes,
overlays and dialogs live there), with printable ASCII always in: a new text in any of them brings
its glyphs along at the next build. Comments add a few glyphs nobody draws; that is cheaper than
missing one.
"""
import pathlib
import sys

SUFFIXES = {".cpp", ".h", ".json"}


def characters(roots):
    found = {chr(code) for code in range(0x20, 0x7F)}
    for root in roots:
        for path in sorted(pathlib.Path(root).rglob("*")):
            if path.suffix in SUFFIXES and path.is_file():
                found.update(path.read_text(encoding="utf-8"))
    return sorted(c for c in found if c.isprintable())


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    text = "".join(characters(sys.argv[2:]))
    output = pathlib.Path(sys.argv[1])
    # Unchanged text keeps the file's time, so the fonts are not cut again for nothing.
    if not output.exists() or output.read_text(encoding="utf-8") != text:
        output.write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main()
