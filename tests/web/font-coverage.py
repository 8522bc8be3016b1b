#!/usr/bin/python3
"""Checks the site's fonts against the texts: every character of every text (the translations'
catalogues, English and Spanish, the task catalogue with them; digits, the ellipsis of a cut
name; and, with --drawn, each face's characters the page drew) that Debian's full face has must
be in the site's face. What the full face lacks (the ✕, the stars) is drawn by the device's own
fonts, as it always was. Prints what is missing and exits 1, or prints what it checked.

  font-coverage.py --site DIR --fonts /usr/share/fonts/truetype --catalogue FILE... [--drawn JSON]

--drawn: a JSON list of [face, characters] as the page's CanvasDrawer records them (its faces:
body plain, bold, italic, bold italic, heading medium, heading bold, emoji)."""
import argparse
import json
import re
import sys
from pathlib import Path

from fontTools.ttLib import TTFont

# The site's face and Debian's, for each of the page's faces (the italics are the plain and the
# bold face slanted by the browser; the emoji face is the device's).
FACES = {0: ("Andika-Regular.woff2", "andika/Andika-Regular.ttf"),
         1: ("Andika-Bold.woff2", "andika/Andika-Bold.ttf"),
         2: ("Andika-Regular.woff2", "andika/Andika-Italic.ttf"),
         3: ("Andika-Bold.woff2", "andika/Andika-BoldItalic.ttf"),
         4: ("Quicksand-Medium.woff2", "quicksand/Quicksand-Medium.ttf"),
         5: ("Quicksand-Bold.woff2", "quicksand/Quicksand-Bold.ttf")}
ALWAYS = "0123456789\u2026\u2715\u2605"
STRING = re.compile(r'^(?:msgid|msgid_plural|msgstr(?:\[\d+\])?)?\s*("(?:[^"\\]|\\.)*")\s*$')


def catalogue_texts(path):
    """Every msgid and msgstr of a .po or .pot file, continuation lines joined."""
    texts, current = [], None
    for line in Path(path).read_text(encoding="utf-8").splitlines():
        if line.startswith("#") or not line.strip():
            continue
        m = STRING.match(line)
        if not m:
            continue
        part = json.loads(m.group(1).replace("\\'", "'"))
        if line.startswith("msg"):
            if current is not None:
                texts.append(current)
            current = part
        else:
            current = (current or "") + part
    if current is not None:
        texts.append(current)
    return [t for t in texts if t and not t.startswith("Project-Id-Version")]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--site", required=True)
    ap.add_argument("--fonts", required=True)
    ap.add_argument("--catalogue", nargs="+", required=True)
    ap.add_argument("--drawn")
    a = ap.parse_args()
    site = Path(a.site) / "fonts"
    full, cut = {}, {}
    for face, (mine, debian) in FACES.items():
        if not (site / mine).is_file():
            sys.exit(f"the site has no {mine}")
        full[face] = set(TTFont(Path(a.fonts) / debian).getBestCmap())
        cut[face] = set(TTFont(site / mine).getBestCmap())
    missing = []

    def check(face, text, where):
        for c in sorted(set(text)):
            if ord(c) in full[face] and ord(c) not in cut[face]:
                missing.append(f"{FACES[face][0]} lacks {c!r} (U+{ord(c):04X}) of {where}")

    texts = [(t, f"\"{t[:60]}\" ({Path(p).name})") for p in a.catalogue for t in catalogue_texts(p)]
    texts.append((ALWAYS, "the digits, the ellipsis, the cross and the star"))
    drawn = 0
    if a.drawn:
        for face, chars in json.loads(Path(a.drawn).read_text(encoding="utf-8")):
            if face in FACES:
                check(face, chars, f"what the page drew in face {face}")
                drawn += len(chars)
    for face in FACES:
        for text, where in texts:
            check(face, text, where)
    # Such as the emoji, the cross and the stars.
    unsent = {c for t, _ in texts for c in t if ord(c) not in full[0] and not c.isspace()}
    if missing:
        print("\n".join(missing[:50]) + (f"\n... and {len(missing) - 50} more" if len(missing) > 50 else ""))
        sys.exit(1)
    print(f"{len(texts)} texts and {drawn} drawn characters covered by the site's {len(set(f for f, _ in FACES.values()))} faces; "
          f"{len(unsent)} characters of the texts are the device's fonts' to draw")


if __name__ == "__main__":
    main()
