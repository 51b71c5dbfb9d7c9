#!/usr/bin/env bash
# The editor embedded in a CLAP host window under Xvfb, driven with xdotool: its pixels
# against the headless snapshot, knob drag, switch click, wheel, the list prompt, the text
# field with Escape, the corner handle growing the host window, close and reopen, and every
# change reaching the host as begin, value and end.
# Usage: test_clap_window.sh HOST PLUGIN.clap CORVALE WORKDIR
set -euo pipefail
HOST=$1 PLUGIN=$2 CORVALE=$3 WORK=$4
rm -rf "$WORK" && mkdir -p "$WORK"
. "$(dirname "$0")/window_common.sh"
start_x

start_clap_host "$HOST" "$PLUGIN"

# The lines the host printed since the last mark.
mark() { MARK=$(wc -l <"$LOG"); }
since_mark() { tail -n +"$((MARK + 1))" "$LOG"; }
# expect_edit PARAM VALUE: since the mark, edits of PARAM that begin, reach VALUE and end.
edits_of() { since_mark | grep -E "^(begin|value|end) $1( |\$)" || true; }
expect_edit() {
  local i
  for i in $(seq 200); do
    if edits_of "$1" | grep -qx "value $1 $2" && [ "$(edits_of "$1" | tail -1)" = "end $1" ]; then
      [ "$(edits_of "$1" | head -1)" = "begin $1" ] || fail "param $1: edit without begin: $(since_mark | tr '\n' ' ')"
      return 0
    fi
    sleep 0.05
  done
  fail "param $1: no begun edit to $2 that ended: $(since_mark | tr '\n' ' ')"
}
wait_since_mark() {
  local i
  for i in $(seq 200); do
    since_mark | grep -Eq "$1" && return 0
    sleep 0.05
  done
  fail "no line matching '$1' since the mark: $(since_mark | tr '\n' ' ')"
}
drag_up() { # X Y PIXELS, in steps of 3
  xdotool mousemove --window "$W" "$1" "$2" mousedown 1
  local moved=0
  while [ "$moved" -lt "$3" ]; do
    local step=$(($3 - moved < 3 ? $3 - moved : 3))
    xdotool mousemove_relative -- 0 "-$step"
    moved=$((moved + step))
    sleep 0.02
  done
  xdotool mouseup 1
}

[ "$(window_size "$W")" = "575 333" ] || fail "window opened at $(window_size "$W")"
matches_snapshot "$W" window-scale-1.0

# Gain knob (120,31)-(225,136): 17 pixels keep 0dB, 18 make it 5dB; the pointer comes back
# where the drag began.
mark; drag_up 172 83 17
wait_since_mark '^end 0$'
since_mark | grep -q '^value 0 5$' && fail "17 pixels already moved the gain"
read -r px py < <(xdotool getmouselocation --shell | awk -F= '/^X=/ {x=$2} /^Y=/ {y=$2} END {print x, y}')
read -r wx wy < <(xwininfo -id "$W" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}')
[ "$px $py" = "$((wx + 172)) $((wy + 83))" ] || fail "pointer left at $px,$py after the drag"
mark; drag_up 172 83 18
expect_edit 0 5

mark; xdotool mousemove --window "$W" 57 83 click 1          # Mic Pre (42,53)-(72,113)
expect_edit 6 1
mark; xdotool mousemove --window "$W" 172 250 click 4        # wheel up on the high-pass knob
expect_edit 2 1

# The list prompt over the gain knob: 20dB is its ninth entry, 16 pixels each from the top.
xdotool mousemove --window "$W" 172 83 click --repeat 2 --delay 80 1
sleep 0.3
mark; xdotool mousemove --window "$W" 172 167 click 1
expect_edit 0 8
# The text field of the output knob: Escape changes nothing, 6 and Return set +6 dB.
mark; xdotool mousemove --window "$W" 395 83 click --repeat 2 --delay 80 1
sleep 0.3
xdotool key Escape
sleep 0.3
since_mark | grep -q '^value 1 ' && fail "Escape changed the output"
mark; xdotool mousemove --window "$W" 395 83 click --repeat 2 --delay 80 1
sleep 0.3
xdotool type 6
xdotool key Return
expect_edit 1 6
matches_snapshot "$W" after-prompts --gain 20dB --mic --hpf 45Hz --output 6

# The corner handle: the pointer at twice its distance from the top-left corner doubles the
# draw scale, and the host window follows.
xdotool mousemove --window "$W" 565 323 mousedown 1
for i in $(seq 10); do
  xdotool mousemove --window "$W" $((565 + 565 * i / 10)) $((323 + 323 * i / 10))
  sleep 0.03
done
xdotool mouseup 1
wait_since_mark '^resize 1150 666$'
xdotool mousemove --window "$W" 10 10 # off the handle, which lights up under the pointer
[ "$(window_size "$W")" = "1150 666" ] || fail "host window is $(window_size "$W") at draw scale 2"
matches_snapshot "$W" scaled --scale 2 --gain 20dB --mic --hpf 45Hz --output 6

# Closed and opened again, the editor keeps its size and scale and shows the same values.
mark; echo close >&7
wait_since_mark '^closed$'
echo open >&7
wait_since_mark '^ready'
wait_size "$W" "1150 666"
matches_snapshot "$W" reopened --scale 2 --gain 20dB --mic --hpf 45Hz --output 6
# At scale 2 the handle's double-click returns to 575 x 333.
mark; xdotool mousemove --window "$W" 1145 661 click --repeat 2 --delay 80 1
wait_since_mark '^resize 575 333$'
xdotool mousemove --window "$W" 10 10
matches_snapshot "$W" double-clicked-handle --gain 20dB --mic --hpf 45Hz --output 6
echo quit >&7
echo "clap window: all checks passed"
