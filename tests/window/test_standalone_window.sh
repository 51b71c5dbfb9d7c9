#!/usr/bin/env bash
# The JACK standalone against a dummy JACK server opens the same editor: its window matches
# the headless snapshot, and a click on Mic Pre shows on screen.
# Usage: test_standalone_window.sh STANDALONE CORVALE WORKDIR
set -euo pipefail
STANDALONE=$1 CORVALE=$2 WORK=$3
rm -rf "$WORK" && mkdir -p "$WORK"
. "$(dirname "$0")/window_common.sh"
start_x

start_jack corvale-window 512
"$STANDALONE" >"$WORK/standalone.log" 2>&1 &
PIDS+=($!)
W=
for i in $(seq 100); do
  W=$(xdotool search --onlyvisible --name '^Corvale' 2>/dev/null | head -1 || true)
  [ -n "$W" ] && break
  sleep 0.1
done
[ -n "$W" ] || fail "no standalone window: $(cat "$WORK/standalone.log")"
matches_snapshot "$W" standalone
xdotool mousemove --window "$W" 57 83 click 1
matches_snapshot "$W" standalone-mic --mic
echo "standalone window: all checks passed"
