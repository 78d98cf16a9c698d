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
section = begin + "\n" + "\n".join(parts) + end
if begin in text:
    text = text[:text.index(begin)] + section + text[text.index(end) + len(end):]
else:
    text = text.rstrip("\n") + "\n\n## Gallery\n\n" + section + "\n"
open(readme, "w").write(text)
PY
