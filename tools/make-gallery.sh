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
