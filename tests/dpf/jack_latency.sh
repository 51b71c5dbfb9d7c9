#!/usr/bin/env bash
# The JACK standalones report their delay to JACK: as factory programs arrive on their MIDI
# input (a controller's program change), the latency of their ports, read with jack_lsp -l,
# follows the settings at once, each channel adding it to what lies before it.
# Usage: jack_latency.sh BIN_DIR PROGRAM_CHANGE_SENDER
set -euo pipefail
bin=$1
send=$2
source "$(dirname "$0")/jack_session.sh"

# latency PORT capture|playback: "MIN MAX" as jack_lsp -l reports them.
latency() {
  jack_lsp -l "$1" | sed -n "s/^[[:space:]]*port $2 latency = \[ \([0-9]*\) \([0-9]*\) \] frames$/\1 \2/p" | head -1
}

# Program, the delay its settings cause, in the order sent: every value, and back to none.
presets=("Bass DI:81" "Telephone Filter:17" "Warm Vocal Mic:64" "Clean Line Input:0")

check() { # PROGRAM JACK_CLIENT_NAME CHANNELS
  local program=$1 client=$2 channels=$3
  start "$tmp/$program.log" "$bin/$program"
  for _ in $(seq 100); do jack_lsp "$client:" 2>/dev/null | grep -q events-in && break; sleep 0.1; done
  # The first channel behind the dummy backend's capture port, whose own latency it adds to.
  jack_connect system:capture_1 "$client:audio_in_1"
  jack_connect "$client:audio_out_1" system:playback_1
  local upstream downstream
  upstream=$(latency system:capture_1 capture | cut -d' ' -f1)
  downstream=$(latency system:playback_1 playback | cut -d' ' -f1)

  local entry name delay port kind expected got
  for entry in "${presets[@]}"; do
    name=${entry%:*}
    delay=${entry##*:}
    "$send" "$client:events-in" "$name"
    for ((c = 1; c <= channels; c++)); do
      for kind in capture playback; do
        if [[ $kind == capture ]]; then port="$client:audio_out_$c"; else port="$client:audio_in_$c"; fi
        expected=$delay
        if ((c == 1)); then
          if [[ $kind == capture ]]; then expected=$((delay + upstream)); else expected=$((delay + downstream)); fi
        fi
        # JACK recomputes after the program's first block; wait for it, then compare.
        for _ in $(seq 100); do
          got=$(latency "$port" "$kind")
          [[ $got == "$expected $expected" ]] && break
          sleep 0.1
        done
        if [[ $got != "$expected $expected" ]]; then
          echo "$client, \"$name\": $port $kind latency [$got], expected [$expected $expected]"
          jack_lsp -l "$client:"
          cat "$tmp/$program.log"
          return 1
        fi
      done
    done
    echo "$client, \"$name\": $delay samples on every port"
  done
}

check Corvale Corvale 2
check CorvaleMono "Corvale Mono" 1
echo "latency reported"
