#!/usr/bin/env bash
# Reads the version back from every place a user or host finds it and compares each with the
# CMake project's: `corvale --version`, the module's version resource (read from the file, as
# a host does), the LV2 descriptions DPF generated from the plug-ins, and the README.
# (VST3 class infos are checked by the VST3 factory test; the CLAP descriptor's version, which
# our CLAP entry supplies, by the CLAP host's test.)
# usage: version_everywhere.sh VERSION CORVALE AAX_MODULE LV2_BUNDLE... README
set -euo pipefail
version=$1 corvale=$2 module=$3
shift 3
readme=${*: -1}
bundles=("${@:1:$#-1}")
IFS=. read -r major minor patch <<<"$version"
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

got=$("$corvale" --version)
[ "$got" = "corvale v$version" ] || fail "corvale --version says '$got'"

# objcopy writes through a file of its own (it renames into place), so not to a pipe.
section=$(mktemp)
trap 'rm -f "$section"' EXIT
objcopy -O binary --only-section=.corvale_version "$module" "$section"
resource=$(tr -d '\0' <"$section")
for line in "FixedFileVersion=$version.0" "FixedProductVersion=$version.0" "FileVersion=$version" "ProductVersion=$version"; do
  grep -qxF "$line" <<<"$resource" || fail "$module: no '$line' in its version resource"
done

# DPF's LV2 rule: an even minor version for a released plug-in, so major 1 and up add 2.
lv2minor=$(( minor + (major > 0 ? 2 : 0) ))
for bundle in "${bundles[@]}"; do
  ttl=$(ls "$bundle"/*.ttl | grep -v -e manifest.ttl -e presets.ttl -e _ui.ttl | head -1)
  grep -q "lv2:minorVersion $lv2minor \." "$ttl" || fail "$ttl: lv2:minorVersion is not $lv2minor"
  grep -q "lv2:microVersion $patch ;" "$ttl" || fail "$ttl: lv2:microVersion is not $patch"
done

grep -qF "corvale v$version" "$readme" || fail "$readme does not show 'corvale v$version'"
exit $status
