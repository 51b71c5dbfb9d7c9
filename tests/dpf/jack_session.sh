# Sourced by the standalones' tests: a JACK server of their own on the dummy backend and a
# private X display for the editor window the standalones open, everything started here and by
# `start` stopped on exit, last-started first. Leaves `tmp`, a scratch folder, and `start`.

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

# start LOG COMMAND...: runs COMMAND in the background, stopped on exit; its pid in `started`.
start() {
  local log=$1
  shift
  "$@" >"$log" 2>&1 &
  started=$!
  pids+=("$started")
}

export JACK_DEFAULT_SERVER="corvale-dpf-test-$$"
export JACK_NO_AUDIO_RESERVATION=1
start "$tmp/jackd.log" jackd --no-realtime -d dummy -r 48000 -p 256
jack_wait -w -t 10 >/dev/null 2>&1 || { cat "$tmp/jackd.log"; exit 1; }

# -noreset: the server must not reset, and refuse connections, each time its last client leaves.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$tmp/display" 2>"$tmp/xvfb.log" &
pids+=($!)
for _ in $(seq 50); do [[ -s "$tmp/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(cat "$tmp/display")"
