#!/usr/bin/env bash
# The LV2 editor in jalv (GTK, embedding the X11 UI through suil) against a dummy JACK
# server: the embedded window matches the headless snapshot, and a click on Mic Pre shows on
# screen.
# Usage: test_jalv_window.sh BUNDLE.lv2 CORVALE WORKDIR
set -euo pipefail
BUNDLE=$1 CORVALE=$2 WORK=$3
rm -rf "$WORK" && mkdir -p "$WORK/lv2"
. "$(dirname "$0")/window_common.sh"
start_x
# Only our bundle on the LV2 path, so lilv meets nothing else in the build folder.
ln -s "$BUNDLE" "$WORK/lv2/"

start_jack corvale-jalv 512
LV2_PATH=$WORK/lv2 jalv.gtk3 urn:veltmark:corvale >"$WORK/jalv.log" 2>&1 &
PIDS+=($!)
# The editor's own window is the one of the panel's size inside jalv's.
W=
for i in $(seq 100); do
  for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    [ "$(window_size "$w")" = "575 333" ] && W=$w && break
  done
  [ -n "$W" ] && break
  sleep 0.1
done
[ -n "$W" ] || fail "no editor window in jalv: $(tail -5 "$WORK/jalv.log")"
matches_snapshot "$W" jalv
xdotool mousemove --window "$W" 57 83 click 1
matches_snapshot "$W" jalv-mic --mic
echo "jalv window: all checks passed"
