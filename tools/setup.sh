#!/usr/bin/env bash
# Installs what building and testing need on a fresh Debian machine (as root),
# skipping everything that is already there.
set -euo pipefail
need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
for p in g++ cmake make pkg-config libgtest-dev libgmock-dev libbenchmark-dev libpng-dev libcsv-dev \
         libsdl2-dev python3 python3-pil xvfb xdotool man-db clang libclang-rt-14-dev \
         libsixel1 xterm tmux clang-format dpkg-dev lintian console-setup-linux libcairo2-dev \
         fonts-dejavu-core librsvg2-bin poppler-utils; do
  have "$p" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "missing packages: ${need[*]} (run as root to install them)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi
