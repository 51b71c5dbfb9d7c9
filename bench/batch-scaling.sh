#!/usr/bin/env bash
# Does a batch render scale? Times `corvale render --out-dir D -j 2` on 16 copies of the
# benchmarks' program material against the same command on one of them, in the worst-case
# setting, round after round, and prints per-file ratios:
#   CPU:  (CPU seconds of the batch / 16) / CPU seconds of one file; 1.00 means the files cost
#         in a batch what they cost alone (no shared state slowing the workers down).
#   wall: (wall seconds of the batch / 8) / wall seconds of one file, as two files run at once;
#         1.00 means two workers give twice the throughput (needs two idle cores).
#
#   bench/batch-scaling.sh [BUILD_DIR]     (BUILD_DIR holds cli/corvale and bench/make_program_wav)
#
# Environment: ROUNDS (default 3, each row keeps its fastest), AUDIO_SECONDS (default 10).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(cd "${1:-$root/build}" && pwd)
corvale=$build_dir/cli/corvale
generator=$build_dir/bench/make_program_wav
rounds=${ROUNDS:-3}
seconds=${AUDIO_SECONDS:-10}
[ -x "$corvale" ] && [ -x "$generator" ] || { echo "batch-scaling: build corvale and make_program_wav in $build_dir" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/corvale-batch.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in" "$work/one" "$work/many"
"$generator" "$work/in/0.wav" "$seconds"
for i in $(seq 1 15); do cp "$work/in/0.wav" "$work/in/$i.wav"; done
worst=(--gain 30dB --mic --oversampling --filter in --hpf 70Hz --lpf 6kHz)

TIMEFORMAT='%R %U %S'
for ((r = 0; r < rounds; ++r)); do
  { time "$corvale" render --out-dir "$work/one" -j 2 --quiet "${worst[@]}" "$work/in/0.wav" >/dev/null; } 2>>"$work/one.times"
  { time "$corvale" render --out-dir "$work/many" -j 2 --quiet "${worst[@]}" "$work"/in/*.wav >/dev/null; } 2>>"$work/many.times"
done
fastest() { awk -v col="$2" '{ v = col == 1 ? $1 : $2 + $3; if (NR == 1 || v < m) m = v } END { print m }' "$1"; }
oneWall=$(fastest "$work/one.times" 1)
oneCpu=$(fastest "$work/one.times" 2)
manyWall=$(fastest "$work/many.times" 1)
manyCpu=$(fastest "$work/many.times" 2)
echo "corvale render -j 2, worst case, ${seconds} s stereo 48 kHz files, fastest of $rounds rounds"
printf '%-10s %10s %10s\n' "files" "wall s" "cpu s"
printf '%-10s %10.3f %10.3f\n' 1 "$oneWall" "$oneCpu"
printf '%-10s %10.3f %10.3f\n' 16 "$manyWall" "$manyCpu"
awk -v ow="$oneWall" -v oc="$oneCpu" -v mw="$manyWall" -v mc="$manyCpu" 'BEGIN {
  printf "per-file CPU ratio (batch/16 : one) %.2f; per-file wall ratio (batch/8 : one) %.2f\n", (mc / 16) / oc, (mw / 8) / ow }'
