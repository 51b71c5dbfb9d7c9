#!/usr/bin/env bash
# The JACK program's process callback under the real-time sanitizer: the test-only build
# corvale_rt_jack runs each callback in a real-time scope, against JACK's dummy driver with
# JACK's sine client on its inputs, while the editor in its window under Xvfb is worked on its
# own thread (every switch flipped, every knob dragged, so the latency moves through 0, 17, 64
# and 81) and JACK's period changes between 16 and 4096 frames. Any unsafe call inside a
# callback ends the program with a report; it must still be running at the end and have
# reported nothing.
# Usage: jack_process.sh CORVALE_RT_JACK WORKDIR
set -euo pipefail
PROGRAM=$1 WORK=$2
rm -rf "$WORK" && mkdir -p "$WORK"
. "$(dirname "$0")/../window/window_common.sh"
start_x

start_jack corvale-rtsan 256
jack_simple_client >/dev/null 2>&1 &
PIDS+=($!)
for i in $(seq 100); do jack_lsp jack_simple_client: >/dev/null 2>&1 && break; sleep 0.05; done
sine=$(jack_lsp jack_simple_client: | head -1)

"$PROGRAM" >"$WORK/program.log" 2>&1 &
program=$!
PIDS+=($program)
W=
for i in $(seq 200); do
  W=$(xdotool search --onlyvisible --name '^Corvale' 2>/dev/null | head -1 || true)
  [ -n "$W" ] && break
  sleep 0.05
done
[ -n "$W" ] || fail "no window: $(cat "$WORK/program.log")"
for port in $(jack_lsp Corvale:audio_in); do jack_connect "$sine" "$port"; done

alive() {
  kill -0 "$program" 2>/dev/null || fail "the program ended: $(grep -v '^    #' "$WORK/program.log" | head -20)"
}

# The controls' centres on the 575 x 333 panel (editor/EditorLayout.h, a frame of each bitmap).
switches=("494 84" "494 250" "57 83" "290 83" "285 321")  # preamp, filter, mic, phase, oversampling
knobs=("172 83" "395 83" "172 250" "395 250")              # gain, output, high-pass, low-pass
click() { xdotool mousemove --window "$W" $1 $2 click 1; }
drag() { # X Y DY: a vertical drag from the knob's centre
  xdotool mousemove --window "$W" $1 $2 mousedown 1
  for step in 1 2 3 4; do xdotool mousemove --window "$W" $1 $(($2 + $3 * step / 4)); done
  xdotool mouseup 1
}

for period in 16 4096 64 1024 256; do
  jack_bufsize "$period" >/dev/null
  for s in "${switches[@]}"; do click $s; done
  for k in "${knobs[@]}"; do drag $k -40; drag $k 25; done
  # The oversampling and the low-pass in and out at this period: every latency.
  click ${switches[4]}; drag ${knobs[3]} -60; click ${switches[4]}; drag ${knobs[3]} 60
  alive
done
sleep 1
alive
if grep -q "Real-time violation" "$WORK/program.log"; then
  fail "$(cat "$WORK/program.log")"
fi
echo "JACK process callback: no report through the gestures at periods of 16 to 4096 frames"
