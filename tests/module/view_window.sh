#!/usr/bin/env bash
# The module's editor view in a real X11 parent window: the view tests that need an X server,
# under a private one started as the other window tests start theirs.
# Usage: view_window.sh TESTS WORKDIR [gtest options...]
set -euo pipefail
TESTS=$1 WORK=$2
shift 2
rm -rf "$WORK" && mkdir -p "$WORK"
. "$(dirname "$0")/../window/window_common.sh"
start_x
# A desktop names its cursor theme; the bare server names none, and without a theme X11 windows
# (DGL's among them) have no resize cursor to show.
export XCURSOR_THEME=Adwaita
"$TESTS" "$@"
