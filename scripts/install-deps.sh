#!/usr/bin/env bash
# Installs the Debian 12 packages listed in scripts/packages/*.list (one package per word, '#'
# starts a comment). With list names (e.g. `install-deps.sh core`) only those lists; with
# `--without NAME...` every list but those; without arguments all of them. Quiet when they are
# already there.
#   core      building and running the command-line tool (all the demo installs)
#   tests     the tests, benchmarks and the art generator
#   dpf, hosts, module, window   the Linux plug-ins, the hosts and windows their tests drive
#   package   the Debian package and its test
#   realtime  the real-time stage's sanitizer runtime
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

lists=()
if [ $# -eq 0 ]; then
  lists=("$here"/packages/*.list)
elif [[ $1 == --without ]]; then
  # `--without NAME...`: every list but packages/NAME.list.
  shift
  for list in "$here"/packages/*.list; do
    name=$(basename "$list" .list)
    [[ " $* " == *" $name "* ]] || lists+=("$list")
  done
else
  for name in "$@"; do
    [ -f "$here/packages/$name.list" ] || { echo "install-deps: no list scripts/packages/$name.list" >&2; exit 2; }
    lists+=("$here/packages/$name.list")
  done
fi

mapfile -t packages < <(sed 's/#.*//' "${lists[@]}" | tr -s ' \t' '\n' | sed '/^$/d' | sort -u)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: need root (or sudo) to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
echo "install-deps: installing ${missing[*]}" >&2
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
