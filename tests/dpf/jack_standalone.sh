#!/usr/bin/env bash
# The JACK standalone against JACK's dummy backend: it registers its ports and turns JACK's
# example sine client into a non-silent output.
# Usage: jack_standalone.sh BIN_DIR
set -euo pipefail
bin=$1
source "$(dirname "$0")/jack_session.sh"

check() { # PROGRAM JACK_CLIENT_NAME CHANNELS
  local program=$1 plugin=$2 channels=$3
  start "$tmp/$program.log" "$bin/$program"
  local pid=$started
  local ins outs
  for _ in $(seq 100); do
    ins=$(jack_lsp "$plugin:audio_in" 2>/dev/null || true)
    outs=$(jack_lsp "$plugin:audio_out" 2>/dev/null || true)
    [[ $(grep -c . <<<"$ins") -ge $channels && $(grep -c . <<<"$outs") -ge $channels ]] && break
    sleep 0.1
  done
  if [[ $(grep -c . <<<"$ins") -ne $channels || $(grep -c . <<<"$outs") -ne $channels ]]; then
    echo "$plugin: expected $channels inputs and outputs, JACK has:"; jack_lsp -p; cat "$tmp/$program.log"
    return 1
  fi

  while read -r port; do jack_connect "$sine" "$port"; done <<<"$ins"
  local outPorts
  mapfile -t outPorts <<<"$outs"
  jack_rec -f "$tmp/$program.wav" -d 1 "${outPorts[@]}" >/dev/null 2>&1
  kill "$pid"
  wait "$pid" 2>/dev/null || true

  python3 - "$tmp/$program.wav" "$channels" <<'PY'
import array, sys, wave
with wave.open(sys.argv[1]) as w:
    assert w.getnchannels() == int(sys.argv[2]), f"{w.getnchannels()} channels recorded"
    frames = w.readframes(w.getnframes())
    assert w.getsampwidth() == 2
    samples = array.array("h", frames)
    peak = max((abs(s) for s in samples), default=0)
    print(f"{sys.argv[1]}: {w.getnframes()} frames, peak {peak / 32768:.3f}")
    assert w.getnframes() > 0 and peak > 0, "the standalone's output is silent"
PY
}

start /dev/null jack_simple_client
for _ in $(seq 50); do jack_lsp jack_simple_client: >/dev/null 2>&1 && break; sleep 0.1; done
sine=$(jack_lsp jack_simple_client: | head -1)

check Corvale Corvale 2
check CorvaleMono "Corvale Mono" 1
echo "standalones processed"
