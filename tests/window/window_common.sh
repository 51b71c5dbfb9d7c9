# Shared by the window tests: a private X server, waiting for a program's printed lines, and
# screenshots compared with the headless snapshot. Sourced; expects $WORK (a fresh folder)
# and $CORVALE (the corvale command-line tool).

# Stopped last-started first, each one waited for, so clients are gone before their servers.
# A JACK server stopped while a client is still connected keeps its slot in JACK's shared
# registry, and once eight names hold slots no JACK server of a new name starts on the machine.
PIDS=()
cleanup() {
  local i
  for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do
    kill "${PIDS[i]}" 2>/dev/null || true
    wait "${PIDS[i]}" 2>/dev/null || true
  done
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Xvfb picks a free display itself and writes its number to the given descriptor, so tests
# running side by side never meet. Without -noreset an X server resets itself whenever its last
# client disconnects and refuses connections meanwhile: a test that connects right after the
# previous one closed would then find no server.
start_x() {
  exec 9>"$WORK/display"
  Xvfb -displayfd 9 -screen 0 1600x900x24 -nolisten tcp -noreset >"$WORK/xvfb.log" 2>&1 &
  PIDS+=($!)
  exec 9>&-
  local i
  for i in $(seq 100); do
    [ -s "$WORK/display" ] && break
    sleep 0.05
  done
  export DISPLAY=":$(head -1 "$WORK/display")"
  [ "$DISPLAY" != ":" ] || fail "Xvfb did not start"
}

# start_jack NAME PERIOD: a JACK server of this test's own on the dummy backend at 48 kHz,
# named after the test and its process so tests side by side never share one; returns once it
# answers.
start_jack() {
  export JACK_DEFAULT_SERVER=$1-$$ JACK_NO_AUDIO_RESERVATION=1
  jackd --no-realtime -d dummy -r 48000 -p "$2" >"$WORK/jackd.log" 2>&1 &
  PIDS+=($!)
  local i
  for i in $(seq 100); do jack_lsp >/dev/null 2>&1 && break; sleep 0.05; done
}

# wait_for FILE PATTERN: until a line matching the extended regex appears (or 10 s pass).
wait_for() {
  local i
  for i in $(seq 200); do
    grep -Eq "$2" "$1" && return 0
    sleep 0.05
  done
  fail "no line matching '$2' in $1: $(tail -5 "$1")"
}

# window_size WINDOW: "W H".
window_size() {
  xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}'
}

# wait_size WINDOW "W H": until the window has that size (or 10 s pass).
wait_size() {
  local i
  for i in $(seq 200); do
    [ "$(window_size "$1")" = "$2" ] && return 0
    sleep 0.05
  done
  fail "window is $(window_size "$1"), not $2"
}

# matches_snapshot WINDOW NAME [snapshot options...]: the window's pixels equal the headless
# snapshot with the same settings. The value bubble fades out after a gesture, so this keeps
# looking for a few seconds before it gives up.
matches_snapshot() {
  local window=$1 name=$2
  shift 2
  "$CORVALE" snapshot "$WORK/$name-expected.png" "$@" >/dev/null
  local i diff=unknown
  for i in $(seq 15); do
    import -window "$window" "$WORK/$name.png" 2>/dev/null &&
      diff=$(compare -metric AE "$WORK/$name.png" "$WORK/$name-expected.png" null: 2>&1 || true)
    [ "$diff" = "0" ] && return 0
    sleep 0.1
  done
  fail "$name: the window differs from 'corvale snapshot $*' in $diff pixels (see $WORK/$name.png)"
}

# start_clap_host HOST PLUGIN [CONTENT_SCALE]: our CLAP window host with the plug-in's editor
# open, its commands on descriptor 7 and its printed lines in $LOG; sets W to its window.
start_clap_host() {
  LOG=$WORK/host.log
  mkfifo "$WORK/commands"
  "$1" "$2" com.veltmark.corvale ${3:+"$3"} <"$WORK/commands" >"$LOG" 2>"$WORK/host.err" &
  PIDS+=($!)
  exec 7>"$WORK/commands"
  wait_for "$LOG" '^ready'
  W=$(xdotool search --name "Corvale CLAP host" | head -1)
}
