#!/usr/bin/env bash
# The host's content scale is the editor's screen factor: a CLAP host at scale 2 gets a
# 1150 x 666 window with the pixels of the headless snapshot at screen factor 2, and a drag
# of 36 screen pixels (18 unscaled) moves the gain one step.
# Usage: test_hidpi_window.sh HOST PLUGIN.clap CORVALE WORKDIR
set -euo pipefail
HOST=$1 PLUGIN=$2 CORVALE=$3 WORK=$4
rm -rf "$WORK" && mkdir -p "$WORK"
. "$(dirname "$0")/window_common.sh"
start_x

start_clap_host "$HOST" "$PLUGIN" 2
wait_size "$W" "1150 666"
matches_snapshot "$W" screen-factor-2 --screen-factor 2

xdotool mousemove --window "$W" 345 167 mousedown 1
for i in $(seq 12); do xdotool mousemove_relative -- 0 -3; sleep 0.02; done
xdotool mouseup 1
wait_for "$LOG" '^end 0$'
grep -qx 'value 0 5' "$LOG" || fail "36 screen pixels at factor 2 did not move the gain one step: $(tr '\n' ' ' <"$LOG")"
echo quit >&7
echo "hidpi window: all checks passed"
