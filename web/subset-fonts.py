#!/usr/bin/python3
"""Makes the page's fonts: each face the page uses, cut down from Debian's font file to the
characters the app can draw with it, as WOFF2. The characters are those of every text the app
and the page say (the string literals of the sources, escapes read, and the translations), the
printable ASCII, the Latin-1 letters and signs a family writes names with in English or Spanish,
the quotes and dashes a phone's keyboard types, and the ellipsis of a name cut short. Hinting is
left out (the browser draws at the phone's pixel ratio); the layout features stay. The italic
(only the empty fields' hints use it) is the browser's slant of the plain face.

  subset-fonts.py --fonts /usr/share/fonts/truetype --out DIR --texts FILE... [--list]

With --list it prints the characters, one code point a line, and writes nothing."""
import argparse
import re
import sys
from pathlib import Path

# (Debian's file under the fonts folder, the page's file)
FACES = [("andika/Andika-Regular.ttf", "Andika-Regular.woff2"),
         ("andika/Andika-Bold.ttf", "Andika-Bold.woff2"),
         ("quicksand/Quicksand-Medium.ttf", "Quicksand-Medium.woff2"),
         ("quicksand/Quicksand-Bold.ttf", "Quicksand-Bold.woff2")]

ALWAYS = (set(range(0x20, 0x7F)) | set(range(0xA0, 0x100)) |
          {0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E, 0x2022, 0x2026, 0x20AC})

LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
ESCAPE = re.compile(rb"\\(x[0-9A-Fa-f]{1,2}|[0-7]{1,3}|u[0-9A-Fa-f]{4}|U[0-9A-Fa-f]{8}|.)")
SIMPLE = {b"n": b"\n", b"t": b"\t", b"r": b"\r", b"0": b"\0"}


def literal_text(body):
    """A C++ string literal's text, its escapes read (UTF-8 bytes written as \\x.. included)."""
    def one(m):
        e = m.group(1)
        if e[:1] == b"x":
            return bytes([int(e[1:], 16)])
        if e[:1] in (b"u", b"U") and len(e) > 1:
            return chr(int(e[1:], 16)).encode()
        if e[:1].isdigit() and e != b"0":
            return bytes([int(e, 8) & 0xFF])
        return SIMPLE.get(e, e)
    return ESCAPE.sub(one, body.encode()).decode("utf-8", "ignore")


def characters(texts):
    found = set(ALWAYS)
    for name in texts:
        path = Path(name)
        text = path.read_text(encoding="utf-8")
        if path.suffix in (".cpp", ".h"):
            text = "".join(literal_text(m.group(1)) for m in LITERAL.finditer(text))
        found.update(ord(c) for c in text if c.isprintable())
    return found


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--fonts", required=True)
    ap.add_argument("--out")
    ap.add_argument("--texts", nargs="+", required=True)
    ap.add_argument("--list", action="store_true")
    a = ap.parse_args()
    chars = characters(a.texts)
    if a.list:
        sys.stdout.write("".join(f"{c:04X}\n" for c in sorted(chars)))
        return
    from fontTools import subset
    from fontTools.ttLib import TTFont
    out = Path(a.out)
    out.mkdir(parents=True, exist_ok=True)
    options = subset.Options()
    options.flavor = "woff2"
    options.hinting = False
    options.desubroutinize = True
    options.name_IDs = [0, 1, 2, 3, 4, 5, 6, 13, 14]  # with the licence
    for src, dst in FACES:
        path = Path(a.fonts) / src
        if not path.is_file():
            sys.exit(f"{path} is missing: run scripts/setup")
        font = TTFont(path)
        subsetter = subset.Subsetter(options)
        subsetter.populate(unicodes=chars & set(font.getBestCmap()))
        subsetter.subset(font)
        font.flavor = "woff2"
        font.save(out / dst)


if __name__ == "__main__":
    main()
