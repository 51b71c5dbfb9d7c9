#!/usr/bin/env bash
# The main job: build the release tool and run its demo (synthesised program material through
# a handful of settings), writing into the folder given or corvale-demo/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" --without package
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target corvale >/dev/null
exec "$root/build/cli/corvale" demo "$@"
