"""The built-in font tables hold, for every Latin-1 code point and every further code
point, the glyph that the console face it was taken from gives that code point in its
Unicode table (tools/gen_font.py says which face and which code points a face draws
wrongly), and the characters that a broken face used to swap look different."""
import os
import re
import sys

zembra, source = sys.argv[1], sys.argv[2]
sys.path.insert(0, os.path.join(source, "tools"))
import gen_font  # noqa: E402

if not all(os.path.isfile(os.path.join(gen_font.FONT_DIR, f))
           for _, _, sources in gen_font.FACES for f, _ in sources):
    print("the console fonts are not installed (console-setup-linux)")
    sys.exit(77)

text = open(os.path.join(source, "src", "devices", "font_data.cpp"), encoding="utf-8").read()


def array(name):
    body = re.search(r"\b%s\[[^\]]*\] = \{(.*?)\};" % name, text, re.S).group(1)
    body = re.sub(r"//[^\n]*", "", body)
    return [int(v, 16) for v in re.findall(r"0x[0-9A-Fa-f]+", body)]


LATIN1 = list(range(32, 127)) + list(range(160, 256))
# Latin-1 signs and the letters ISO 8859-15 puts in their places, which one console
# face drew for each other; also s caron and the diaeresis, the section sign.
DISTINCT = [(0xA4, 0x20AC), (0xA6, 0x160), (0xA8, 0x161), (0xB4, 0x17D), (0xB8, 0x17E),
            (0xBC, 0x152), (0xBD, 0x153), (0xBE, 0x178), (0xA7, 0x161), (0xA7, 0xA8)]
failures = []
checked = 0
for name, height, sources in gen_font.FACES:
    _, glyphs, origin = gen_font.combined_face(sources)
    rows = array(name + "Rows")
    codes = array(name + "ExtraCodes")
    extra_rows = array(name + "ExtraRows")
    ours = {c: bytes(rows[c * height:(c + 1) * height]) for c in LATIN1}
    for i, c in enumerate(codes):
        ours[c] = bytes(extra_rows[i * height:(i + 1) * height])
    wanted = LATIN1 + sorted(c for c in glyphs if c > 255)
    if sorted(ours) != sorted(wanted):
        failures.append("%s: code points differ from the faces'" % name)
    for c in wanted:
        checked += 1
        if ours.get(c) != glyphs[c]:
            failures.append("%s U+%04X: not the glyph of %s" % (name, c, origin[c]))
        wrong = [f for f, bad in sources if c in bad]
        if wrong and origin.get(c) in wrong:
            failures.append("%s U+%04X: taken from %s, which draws it wrongly" % (name, c, wrong[0]))
    for a, b in DISTINCT:
        if a in ours and b in ours and ours[a] == ours[b]:
            failures.append("%s: U+%04X and U+%04X look the same" % (name, a, b))
    # Every Greek and Cyrillic letter has a glyph of its own in the faces of 14 and 16
    # rows (the 8-row face has those of its Latin-1 console face only).
    alphabets = list(range(0x391, 0x3A2)) + list(range(0x3A3, 0x3AA)) + \
        list(range(0x3B1, 0x3CA)) + list(range(0x410, 0x450))
    for c in alphabets if height > 8 else []:
        if c not in ours:
            failures.append("%s: no glyph for U+%04X" % (name, c))

for f in failures:
    print(f)
print("%d glyphs checked, %d failures" % (checked, len(failures)))
sys.exit(1 if failures else 0)
