#!/usr/bin/env bash
# lv2_validate on each bundle, with the vocabulary file for the terms DPF writes from outside
# the LV2 distribution. lv2_validate exits 0 even when it reports errors, so its report is read.
# Usage: lv2_validate.sh VOCABULARY.ttl BUNDLE.lv2...
set -euo pipefail
vocabulary=$1
shift
status=0
for bundle in "$@"; do
  report=$(lv2_validate "$vocabulary" "$bundle"/*.ttl 2>&1) || { echo "$report"; status=1; continue; }
  if ! grep -q '^Found 0 errors' <<<"$report" || grep -q '^\(error\|warning\)' <<<"$report"; then
    echo "lv2_validate: $bundle"
    grep -A4 '^\(error\|warning\)' <<<"$report" || true
    grep '^Found' <<<"$report" || echo "no summary line"
    status=1
  else
    echo "$bundle: $(grep '^Found' <<<"$report")"
  fi
done
exit $status
