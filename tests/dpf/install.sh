#!/usr/bin/env bash
# `cmake --install` puts every format in place: with a prefix, the system layout under it; with
# the default prefix and the user option on, the user's own folders. DESTDIR keeps every file
# of the test inside its temporary folder whatever the layout.
# Usage: install.sh BUILD_DIR DEFAULT_PREFIX USER_LAYOUT(0|1)
set -euo pipefail
build=$1
default_prefix=$2
user_layout=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

expect_layout() { # ROOT LV2 VST3 CLAP BIN
  local root=$1 missing=0
  for plugin in Corvale CorvaleMono; do
    for file in "$2/$plugin.lv2/manifest.ttl" "$2/$plugin.lv2/${plugin}_dsp.so" "$2/$plugin.lv2/${plugin}_ui.so" \
                "$2/$plugin.lv2/presets.ttl" "$3/$plugin.vst3/Contents/x86_64-linux/$plugin.so" \
                "$4/$plugin.clap" "$5/$plugin"; do
      if [[ ! -f "$root/$file" ]]; then
        echo "missing: $file under $root"
        missing=1
      fi
    done
    [[ -x "$root/$5/$plugin" ]] || { echo "not executable: $5/$plugin"; missing=1; }
  done
  return $missing
}

DESTDIR="$tmp/system" cmake --install "$build" --component plugins --prefix /opt/corvale >/dev/null
expect_layout "$tmp/system/opt/corvale" lib/lv2 lib/vst3 lib/clap bin
echo "prefix layout: ok"

if [[ "$user_layout" == 1 ]]; then
  home="$tmp/home"
  HOME="$home" DESTDIR="$tmp/user" cmake --install "$build" --component plugins --prefix "$default_prefix" >/dev/null
  expect_layout "$tmp/user$home" .lv2 .vst3 .clap .local/bin
  echo "user layout: ok"
fi
