#!/usr/bin/env bash
# The LV2 editor in Ardour 7's own plug-in window, on the Dummy backend under Xvfb: a session made
# headless (ardour/make_session.lua) opens with the window already up, the editor inside it matches
# the headless snapshot, and a click on Mic Pre shows on screen. With SHOT, the whole plug-in
# window, toolbar included, as Ardour first shows it, is also written there.
# Usage: ardour_window.sh BUNDLE.lv2 CORVALE WORKDIR [SHOT.png]
set -euo pipefail
BUNDLE=$1 CORVALE=$2 WORK=$3 SHOT=${4:-}
HERE=$(cd "$(dirname "$0")" && pwd)
rm -rf "$WORK" && mkdir -p "$WORK/lv2" "$WORK/home" "$WORK/config/ardour7"
. "$HERE/window_common.sh"
ARDOUR=$(command -v ardour7 || command -v ardour) || fail "no ardour7 or ardour on PATH (package ardour)"

# Only our bundle on the LV2 path, so lilv meets nothing else in the build folder.
ln -s "$BUNDLE" "$WORK/lv2/"
export LV2_PATH=$WORK/lv2 HOME=$WORK/home XDG_CONFIG_HOME=$WORK/config
# Ardour's configuration, nothing of the user's: "been here before" skips the first-run wizard.
touch "$WORK/config/ardour7/.a7"
cp "$HERE/ardour/config.xml" "$WORK/config/ardour7/config"

# ardour7-lua now and then dies on a corrupted heap in its teardown; the script's own line says
# whether the session was written, and one fresh try is allowed.
for _ in 1 2; do
  rm -rf "$WORK/session"
  CORVALE_SESSION_DIR=$WORK/session timeout -k 5 30 ardour7-lua "$HERE/ardour/make_session.lua" \
    >"$WORK/session.log" 2>&1 || true
  grep -q '^session ' "$WORK/session.log" && break
done
SESSION=$(sed -n 's/^session //p' "$WORK/session.log")
[ -f "$SESSION" ] || fail "no session: $(tail -5 "$WORK/session.log")"

start_x
"$ARDOUR" --no-splash --no-announcements "$SESSION" >"$WORK/ardour.log" 2>&1 &
PIDS+=($!)

# Ardour titles the plug-in window "<processor>: <plug-in> (by <maker>) [LV2]". It takes a few
# seconds to come up here, several more on a loaded machine.
deadline=$((SECONDS + 45))
until W=$(xdotool search --onlyvisible --name '^Corvale: .*\[LV2\]$' 2>/dev/null | head -1) && [ -n "$W" ]; do
  kill -0 "${PIDS[-1]}" 2>/dev/null || fail "Ardour ended: $(tail -5 "$WORK/ardour.log")"
  if [ "$SECONDS" -ge "$deadline" ]; then
    import -window root "$WORK/stuck.png" || true
    fail "no plug-in window in Ardour (the screen is in $WORK/stuck.png): $(tail -5 "$WORK/ardour.log")"
  fi
  sleep 0.2
done

# The editor is the innermost window of the panel's size; Ardour adds its toolbar above it and
# must not stretch it.
E=$(xwininfo -tree -id "$W" | awk '/ 575x333\+/ {id=$1} END {print id}')
[ -n "$E" ] || fail "no 575x333 editor inside Ardour's window: $(xwininfo -tree -id "$W" | tail -n +6)"
wait_size "$E" "575 333"
[ "$(window_size "$W" | cut -d' ' -f1)" = 575 ] || fail "Ardour's window is $(window_size "$W") wide, not 575"

matches_snapshot "$E" ardour
import -window "$W" "$WORK/ardour-window.png"
[ -z "$SHOT" ] || cp "$WORK/ardour-window.png" "$SHOT"
xdotool mousemove --window "$E" 57 83 click 1
matches_snapshot "$E" ardour-mic --mic
echo "Ardour window: all checks passed"
