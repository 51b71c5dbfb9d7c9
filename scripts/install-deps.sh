#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the tools need, as listed in
# scripts/packages/*.list (one package per word, '#' starts a comment). Quiet when they are
# already there.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# `--without NAME...` leaves out packages/NAME.list (the demo needs no packaging tools).
lists=("$here"/packages/*.list)
if [[ ${1-} == --without ]]; then
  shift
  for name in "$@"; do
    lists=("${lists[@]/"$here/packages/$name.list"}")
  done
fi
mapfile -t packages < <(for list in "${lists[@]}"; do [[ -n $list ]] && sed 's/#.*//' "$list"; done |
                        tr -s ' \t' '\n' | sed '/^$/d' | sort -u)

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
