#!/usr/bin/env bash
# Reads the licence back from every place a user, a packager or a host finds it and compares
# each with the identity header's: the LICENSE file at the root, the Debian package's copyright
# file (every paragraph, and no contact address that reaches nobody) and the LV2 descriptions
# DPF generated from the plug-ins.
# usage: licence_everywhere.sh IDENTITY_H LICENSE COPYRIGHT LV2_BUNDLE...
set -euo pipefail
identity=$1 licence=$2 copyright=$3
shift 3
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

id=$(sed -n 's/^#define CORVALE_LICENSE "\([^"]*\)".*$/\1/p' "$identity")
[ -n "$id" ] || { echo "FAIL: $identity: no CORVALE_LICENSE" >&2; exit 1; }

[ -f "$licence" ] || fail "no $licence"
[ -f "$licence" ] && { head -1 "$licence" | grep -qxF "$id License" || fail "$licence does not begin '$id License'"; }

grep -q '^License:' "$copyright" || fail "$copyright names no licence"
while read -r line; do
  [ "$line" = "License: $id" ] || fail "$copyright: '$line', not 'License: $id'"
done < <(grep '^License:' "$copyright")
if grep -qi 'proprietary' "$copyright"; then fail "$copyright still speaks of a proprietary licence"; fi
if grep -qiE '@[^ >]*\.(example|invalid|test)\b' "$copyright"; then fail "$copyright gives a placeholder address"; fi

for bundle in "$@"; do
  ttl=$(ls "$bundle"/*.ttl | grep -v -e manifest.ttl -e presets.ttl -e _ui.ttl | head -1)
  grep -qF "doap:license <http://spdx.org/licenses/$id.html>" "$ttl" || fail "$ttl: doap:license is not $id"
done
exit $status
