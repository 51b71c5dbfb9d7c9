#!/usr/bin/env bash
# The JACK standalone against JACK's dummy backend: it registers its ports and turns JACK's
# example sine client into a non-silent output. Everything started here (its own JACK server and X display,
# for the editor window the standalone opens) is stopped on exit.
# Usage: jack_standalone.sh BIN_DIR
set -euo pipefail
bin=$1
tmp=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$tmp"
}
trap cleanup EXIT

export JACK_DEFAULT_SERVER="corvale-dpf-test-$$"
export JACK_NO_AUDIO_RESERVATION=1
jackd --no-realtime -d dummy -r 48000 -p 256 >"$tmp/jackd.log" 2>&1 &
pids+=($!)
jack_wait -w -t 10 >/dev/null 2>&1 || { cat "$tmp/jackd.log"; exit 1; }

# -noreset: the server must not reset, and refuse connections, each time its last client leaves.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$tmp/display" 2>"$tmp/xvfb.log" &
pids+=($!)
for _ in $(seq 50); do [[ -s "$tmp/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(cat "$tmp/display")"

check() { # PROGRAM JACK_CLIENT_NAME CHANNELS
  local program=$1 plugin=$2 channels=$3
  "$bin/$program" >"$tmp/$program.log" 2>&1 &
  local pid=$!
  pids+=($pid)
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

jack_simple_client >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do jack_lsp jack_simple_client: >/dev/null 2>&1 && break; sleep 0.1; done
sine=$(jack_lsp jack_simple_client: | head -1)

check Corvale Corvale 2
check CorvaleMono "Corvale Mono" 1
echo "standalones processed"
