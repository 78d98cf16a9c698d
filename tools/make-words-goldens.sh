#!/bin/sh
# Writes the golden files of tests/cli/words_test.cpp again: each example chart as
# --text (80 columns) and --describe print it. Look at every changed file (git diff)
# before committing it.
set -e
cd "$(dirname "$0")/.."
zembra=${1:-build/zembra}
mkdir -p tests/fixtures/words
for chart in examples/*.txt; do
    name=$(basename "$chart" .txt)
    "$zembra" --text "$chart" </dev/null >"tests/fixtures/words/$name.text.txt"
    "$zembra" --describe "$chart" </dev/null >"tests/fixtures/words/$name.describe.txt"
done
