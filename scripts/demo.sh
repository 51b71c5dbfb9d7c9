#!/usr/bin/env bash
# The main job: build the release tool and run its demo (synthesised program material through
# a handful of settings), writing into the folder given or corvale-demo/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Only what the tool needs: no plug-in host, peer plug-in, X server or test library.
"$root/scripts/install-deps.sh" core
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DCORVALE_BUILD_PLUGINS=OFF -DCORVALE_BUILD_TESTS=OFF \
  -DCORVALE_BUILD_BENCH=OFF -DCORVALE_BUILD_ART=OFF >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target corvale >/dev/null
exec "$root/build/cli/corvale" demo "$@"
