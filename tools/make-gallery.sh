#!/usr/bin/env bash
# Renders every example chart to docs/gallery/<name>.png with the program itself.
# Run after any change that alters pictures; the gallery test compares against these.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
zembra="${1:-$here/build/zembra}"
mkdir -p "$here/docs/gallery"
for chart in "$here"/examples/*.txt; do
  name="$(basename "$chart" .txt)"
  FG_DISPLAY=RAM "$zembra" "$chart" "$here/docs/gallery/$name.png" </dev/null
  echo "docs/gallery/$name.png"
done
# A few examples again at larger display sizes, as docs/gallery/sizes.txt lists them.
grep -v '^#' "$here/docs/gallery/sizes.txt" | while read -r name size; do
  [ -n "$name" ] || continue
  FG_DISPLAY="RAM:$size" "$zembra" "$here/examples/$name.txt" \
    "$here/docs/gallery/${name}_$size.png" </dev/null
  echo "docs/gallery/${name}_$size.png"
done

# A few examples also as SVG vector pictures, as docs/gallery/vector.txt lists them.
grep -v '^#' "$here/docs/gallery/vector.txt" | while read -r name; do
  [ -n "$name" ] || continue
  FG_DISPLAY=RAM "$zembra" "$here/examples/$name.txt" "$here/docs/gallery/$name.svg" </dev/null
  echo "docs/gallery/$name.svg"
done

# Rewrites the README's gallery section: each picture beside the description that drew it.
/usr/bin/python3 - "$here" <<'PY'
import glob, os, sys
here = sys.argv[1]
readme = os.path.join(here, "README.md")
text = open(readme).read()
begin, end = "<!-- gallery begin -->", "<!-- gallery end -->"
parts = []
for chart in sorted(glob.glob(os.path.join(here, "examples", "*.txt"))):
    name = os.path.splitext(os.path.basename(chart))[0]
    body = open(chart).read().rstrip("\n")
    parts.append("### %s\n\n![%s](docs/gallery/%s.png)\n\n"
                 "`./run.sh examples/%s.txt %s.png`\n\n```\n%s\n```\n" % (name, name, name, name, name, body))
for line in open(os.path.join(here, "docs", "gallery", "sizes.txt")):
    if line.strip() and not line.startswith("#"):
        name, size = line.split()
        parts.append("### %s at %s\n\n![%s at %s](docs/gallery/%s_%s.png)\n\n"
                     "`FG_DISPLAY=RAM:%s ./run.sh examples/%s.txt %s_%s.png`\n"
                     % (name, size, name, size, name, size, size, name, name, size))
for line in open(os.path.join(here, "docs", "gallery", "vector.txt")):
    if line.strip() and not line.startswith("#"):
        name = line.strip()
        parts.append("### %s as SVG, beside its PNG\n\n"
                     "| PNG (one bit per pixel) | SVG (lines, patterns and text as such) |\n"
                     "|---|---|\n"
                     "| ![%s](docs/gallery/%s.png) | ![%s as SVG](docs/gallery/%s.svg) |\n\n"
                     "`./run.sh examples/%s.txt %s.svg`\n"
                     % (name, name, name, name, name, name, name))
section = begin + "\n" + "\n".join(parts) + end
if begin in text:
    text = text[:text.index(begin)] + section + text[text.index(end) + len(end):]
else:
    text = text.rstrip("\n") + "\n\n## Gallery\n\n" + section + "\n"
open(readme, "w").write(text)
PY
