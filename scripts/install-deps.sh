#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the tools need. Quiet when they are
# already there.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libsndfile1-dev sndfile-programs libcli11-dev
  libgtest-dev libbenchmark-dev
  # the editor's font (embedded), PNG reading for its tests, and what the art generator draws with
  fonts-roboto-unhinted libpng-dev libcairo2-dev libfreetype-dev libimagequant-dev
  python3
)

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
