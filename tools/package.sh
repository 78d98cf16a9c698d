#!/usr/bin/env bash
# Builds the Debian package of ZEMBRA from this source tree:
#   tools/package.sh [output folder]        (default: the top of the tree)
# leaves zembra_VERSION_ARCH.deb there and prints its path. Builds the packaged program
# and the compressed documents in build/ (as ./run.sh does), packs them with CPack's
# DEB generator, and checks the package with lintian when lintian is installed.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
out="$(mkdir -p "${1:-$here}" && cd "${1:-$here}" && pwd)"
build="$here/build"

bash "$here/tools/setup.sh" >&2
# Two packages of one commit are the same: the changelog's date is the commit's.
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && git -C "$here" rev-parse --git-dir >/dev/null 2>&1; then
  SOURCE_DATE_EPOCH="$(git -C "$here" log -1 --format=%ct)"
  export SOURCE_DATE_EPOCH
fi
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target zembra_packaged zembra_docs >&2
rm -rf "$build/cpack"
cpack --config "$build/CPackConfig.cmake" -B "$build/cpack" >&2
deb="$(echo "$build"/cpack/zembra_*.deb)"
cp "$deb" "$out/"
deb="$out/$(basename "$deb")"
if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb" >&2
fi
echo "$deb"
