#!/usr/bin/env python3
"""Checks a translation against the texts of the sources (the .pot made at build time): every
text has a translation that is not fuzzy, each translation keeps the numbered places ({0}, {1:02})
and the line breaks of its source, and spaces at either end, which join it to what follows."""
import re
import sys


def entries(path):
    """(context, msgid, msgid_plural, [msgstr...], fuzzy) of each entry but the header."""
    text = open(path, encoding="utf-8").read()
    found = []
    for block in re.split(r"\n\s*\n", text):
        fields = {}
        key = None
        fuzzy = False
        for line in block.splitlines():
            if line.startswith("#,") and "fuzzy" in line:
                fuzzy = True
            if line.startswith("#") or not line.strip():
                continue
            m = re.match(r'^(msgctxt|msgid_plural|msgid|msgstr(?:\[\d+\])?) "(.*)"$', line)
            if m:
                key = m.group(1)
                fields[key] = m.group(2)
            elif line.startswith('"') and key:
                fields[key] += line[1:-1]
        if "msgid" not in fields or fields["msgid"] == "":
            continue
        strs = [v for k, v in sorted(fields.items()) if k.startswith("msgstr")]
        found.append((fields.get("msgctxt"), fields["msgid"], fields.get("msgid_plural"), strs, fuzzy))
    return found


def places(text):
    return sorted(set(re.findall(r"\{\d+(?::[^}]*)?\}", text)))


def main(po_path, pot_path):
    problems = []
    translated = {(c, i): (p, s, f) for c, i, p, s, f in entries(po_path)}
    for ctx, msgid, plural, _, _ in entries(pot_path):
        name = f"{ctx + ' | ' if ctx else ''}{msgid!r}"
        if (ctx, msgid) not in translated:
            problems.append(f"not translated: {name}")
            continue
        _, strs, fuzzy = translated[(ctx, msgid)]
        if fuzzy or not strs or any(s == "" for s in strs):
            problems.append(f"not translated (fuzzy or empty): {name}")
            continue
        for s in strs:
            # Plural forms may leave out the count ("una semana"); a singular keeps every place.
            wanted = places(msgid) if plural is None else places(plural)
            got = places(s)
            if (plural is None and got != wanted) or not set(got) <= set(wanted):
                problems.append(f"places differ in {name}: {got} for {wanted}")
            if s.count("\\n") != msgid.count("\\n"):
                problems.append(f"line breaks differ in {name}")
            for end, test in (("leading", str.startswith), ("trailing", str.endswith)):
                if test(msgid, " ") != test(s, " "):
                    problems.append(f"{end} space differs in {name}")
    for p in problems:
        print(p)
    print(f"{po_path}: {len(translated)} entries, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
