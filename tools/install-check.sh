#!/usr/bin/env bash
# Installs the Debian package on this machine and checks it as a user would meet it, then
# removes it again (run as root; it changes the system for a minute):
#   tools/install-check.sh [zembra_VERSION_ARCH.deb]     (default: build one with tools/package.sh)
# apt-get install ./zembra_*.deb, a chart drawn from another folder, `man -w zembra`, the bash
# completion loaded and asked, then apt-get purge of zembra and of whatever its install
# brought, and a check that the machine's package list is as it was.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
if [ "$(id -u)" != 0 ]; then
  echo "install-check: run as root (it installs and removes the package)" >&2
  exit 1
fi
if dpkg-query -W -f='${Status}' zembra 2>/dev/null | grep -q "install ok installed"; then
  echo "install-check: zembra is installed already; remove it first (this check removes what it installs)" >&2
  exit 1
fi
work="$(mktemp -d /tmp/zembra-install-check.XXXXXX)"
trap 'rm -rf "$work"' EXIT
if [ $# -ge 1 ]; then
  deb="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
else
  deb="$(bash "$here/tools/package.sh" "$work/deb")"
fi
step() { printf '\n== %s\n' "$*"; }
fail() { echo "install-check: FAILED: $*" >&2; exit 1; }

step "package $(basename "$deb")"
dpkg-deb -f "$deb" Package Version Depends Recommends Suggests
export DEBIAN_FRONTEND=noninteractive
step "what a default install would bring (simulated, with Recommends)"
apt-get install -s "$deb" | grep -E '^(Inst|Conf) ' | grep -v '^Conf' || true

dpkg-query -W -f='${Package}\n' | sort >"$work/before"
step "apt-get install --no-install-recommends $(basename "$deb")"
apt-get install -y -q --no-install-recommends "$deb" 2>&1 | grep -vE '^(\(?Reading|Building|  )' || true
dpkg-query -W -f='${Status}' zembra | grep -q "install ok installed" || fail "zembra is not installed"
dpkg-query -W -f='${Package}\n' | sort >"$work/after"
brought="$(comm -13 "$work/before" "$work/after" | grep -vx zembra || true)"
echo "installed: zembra ${brought:+(and $brought)}"

step "the program, from another folder"
mkdir "$work/elsewhere"
cd "$work/elsewhere"
echo "zembra is $(command -v zembra)"
[ "$(command -v zembra)" = /usr/bin/zembra ] || fail "zembra is not /usr/bin/zembra"
zembra -v
cp /usr/share/doc/zembra/examples/bars_3d.txt .
env -u FG_DISPLAY -u DISPLAY -u WAYLAND_DISPLAY \
  zembra /usr/share/doc/zembra/examples/sales_by_region.txt sales.png </dev/null
env -u FG_DISPLAY -u DISPLAY -u WAYLAND_DISPLAY zembra bars_3d.txt bars.msp </dev/null
ls -l sales.png bars.msp
[ "$(head -c 8 sales.png | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "sales.png is no PNG"
[ "$(stat -c %s bars.msp)" = 31352 ] || fail "bars.msp is not 31,352 bytes"
if [ -x "$here/build/zembra" ]; then
  FG_DISPLAY=RAM "$here/build/zembra" /usr/share/doc/zembra/examples/sales_by_region.txt built.png </dev/null
  cmp sales.png built.png || fail "the installed program draws another picture than build/zembra"
  echo "sales.png is byte for byte the picture build/zembra draws"
fi
status=0
zembra "$work/no-such-chart.txt" out.png </dev/null >/dev/null 2>&1 || status=$?
echo "a missing chart file ends with status $status"
[ "$status" = 1 ] || fail "a missing chart file gave status $status"

step "manual page"
man -w zembra
[ "$(man -w zembra)" = /usr/share/man/man1/zembra.1.gz ] || fail "man -w zembra"
MANWIDTH=80 man zembra 2>/dev/null | head -n 4

step "bash completion"
bash --norc --noprofile -c '
  source /usr/share/bash-completion/completions/zembra
  complete -p zembra
  cd "$1"
  COMP_WORDS=(zembra ""); COMP_CWORD=1; _zembra; echo "zembra <TAB>: ${COMPREPLY[*]}"
  COMP_WORDS=(zembra bars_3d.txt ""); COMP_CWORD=2; _zembra; echo "zembra bars_3d.txt <TAB>: ${COMPREPLY[*]}"
  COMP_WORDS=(zembra --w); COMP_CWORD=1; _zembra; echo "zembra --w<TAB>: ${COMPREPLY[*]}"
' bash "$work/elsewhere" | tee "$work/completion"
grep -q "^complete -F _zembra zembra$" "$work/completion" || fail "the completion did not load"
grep -q "^zembra <TAB>: bars_3d.txt$" "$work/completion" || fail "the completion offers no chart file"
if [ -r /usr/share/bash-completion/bash_completion ]; then
  bash --norc --noprofile -c 'source /usr/share/bash-completion/bash_completion
    __load_completion zembra && complete -p zembra' || fail "bash-completion does not load it"
fi

step "apt-get purge zembra${brought:+ $brought}"
cd /
files="$(dpkg -L zembra | while read -r f; do [ -f "$f" ] && echo "$f"; done)"
# shellcheck disable=SC2086
apt-get purge -y -q zembra $brought 2>&1 | grep -vE '^(\(?Reading|Building|  )' || true
left=""
for f in $files; do [ -e "$f" ] && left="$left $f"; done
[ -z "$left" ] || fail "files left behind:$left"
dpkg-query -W -f='${Package}\n' | sort >"$work/removed"
cmp -s "$work/before" "$work/removed" || fail "the package list differs from before: $(diff "$work/before" "$work/removed" | tr '\n' ' ')"
hash -r
! command -v zembra >/dev/null || fail "zembra is still on the PATH"
echo "removed: no file of the package left, the package list is as before"

printf '\ninstall-check: PASSED\n'
