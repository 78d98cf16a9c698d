#!/usr/bin/env bash
# Builds ZEMBRA if needed and runs it: ./run.sh [chart file [picture.msp | keystroke script]]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
if [ ! -x "$here/build/zembra" ] || [ -n "$(find "$here/src" "$here/CMakeLists.txt" -newer "$here/build/zembra" -print -quit)" ]; then
  bash "$here/tools/setup.sh" >&2
  cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$here/build" -j "$(nproc)" --target zembra >&2
fi
# No device is set here: the program chooses (a batch run draws in memory, an
# interactive run uses a window where there is one, else the terminal).
exec "$here/build/zembra" "$@"
