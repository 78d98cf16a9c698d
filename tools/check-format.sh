#!/usr/bin/env bash
# Checks that every C++ source and header is laid out as .clang-format says; with --fix
# it lays them out. Run by test.sh, so CI fails on a file that is not formatted.
set -euo pipefail
cd "$(dirname "$0")/.."
# Tracked files and new ones not yet added (but not ignored ones, such as build folders).
mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
if ! clang-format --dry-run --Werror "${files[@]}" 2>/tmp/zembra-format.$$; then
  grep -E "^[^ ].*: (error|warning):" /tmp/zembra-format.$$ | cut -d: -f1 | sort -u |
    sed 's/^/not formatted: /' >&2
  rm -f /tmp/zembra-format.$$
  echo "lay them out with: bash tools/check-format.sh --fix" >&2
  exit 1
fi
rm -f /tmp/zembra-format.$$
echo "== every source is formatted =="
