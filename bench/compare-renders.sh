#!/usr/bin/env bash
# Renders the same inputs with two builds of `corvale render` and compares the 64-bit float
# samples byte for byte: a change meant to make the chain faster must not move a single bit.
#
#   bench/compare-renders.sh BASELINE_CORVALE NEW_CORVALE
#
# Cases: defaults, the heaviest setting, every switch combination with oversampling and both
# voicings, an automation file that moves every control every few blocks (glides mid-flight,
# oversampling and the low-pass path switched in and out), odd block sizes, 44.1, 48 and 96 kHz,
# and a mono file. The inputs are generated here (noise, a sweep, silence, full-scale
# clipping) so the script needs only python3.
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: $0 BASELINE_CORVALE NEW_CORVALE" >&2; exit 2; }
base=$1
new=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/corvale-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import math, random, struct, sys
def write(path, rate, channels, seconds, seed):
    rnd = random.Random(seed)
    n = int(rate * seconds)
    frames = []
    for i in range(n):
        t = i / rate
        row = []
        for c in range(channels):
            if i < n // 10:
                v = 0.0                                      # digital silence first
            elif i < n // 2:
                f = 20.0 * (1000.0 ** (t / seconds))         # a sweep 20 Hz upwards
                v = 0.5 * math.sin(2 * math.pi * f * t + c) + 0.05 * rnd.uniform(-1, 1)
            elif i < 3 * n // 4:
                v = rnd.uniform(-1, 1) * (0.3 if c == 0 else 0.03)
            else:
                v = max(-1.0, min(1.0, 1.5 * math.sin(2 * math.pi * 110 * t)))  # hard drive
            row.append(v)
        frames.append(row)
    data = b''.join(struct.pack('<%df' % channels, *r) for r in frames)
    with open(path, 'wb') as f:
        f.write(b'RIFF' + struct.pack('<I', 36 + len(data)) + b'WAVE')
        f.write(b'fmt ' + struct.pack('<IHHIIHH', 16, 3, channels, rate, rate * 4 * channels, 4 * channels, 32))
        f.write(b'data' + struct.pack('<I', len(data)) + data)
out = sys.argv[1]
write(out + '/s48.wav', 48000, 2, 1.5, 1)
write(out + '/s441.wav', 44100, 2, 1.0, 2)
write(out + '/s96.wav', 96000, 2, 1.0, 3)
write(out + '/m48.wav', 48000, 1, 1.0, 4)
PY

cat >"$work/moves.txt" <<'AUT'
0,gain,40dB
3,hpf,360Hz
3,lpf,2kHz
4,filter,in
6,oversampling,on
9,mic,on
10,output,-7.3
13,phase,on
15,lpf,OFF
17,oversampling,off
18,hpf,45Hz
20,preamp,out
22,lpf,8kHz
24,preamp,in
25,oversampling,on
27,filter,out
29,gain,-20dB
31,filter,in
33,output,12
36,mic,off
40,lpf,4kHz
41,hpf,OFF
AUT

worst="--gain 30dB --mic --oversampling --filter in --hpf 70Hz --lpf 6kHz"
cases=(
  "defaults|s48.wav|"
  "worst|s48.wav|$worst"
  "worst block 1|s48.wav|$worst --block 1"
  "worst block 37|s48.wav|$worst --block 37"
  "worst block 4099|s48.wav|$worst --block 4099"
  "line oversampled, filter in, phase|s48.wav|--gain 40dB --oversampling --filter in --hpf 360Hz --lpf 2kHz --phase"
  "preamp out, filter in|s48.wav|--preamp out --filter in --hpf 160Hz --lpf 8kHz --mic --oversampling"
  "full bypass|s48.wav|--preamp out --filter out --oversampling --mic"
  "filter in, low-pass off|s48.wav|--filter in --hpf 45Hz --output -24"
  "automation block 64|s48.wav|--automation $work/moves.txt --block 64"
  "automation block 100|s48.wav|--automation $work/moves.txt --block 100"
  "automation block 7|s48.wav|--automation $work/moves.txt --block 7"
  "44.1 kHz worst|s441.wav|$worst --block 256"
  "44.1 kHz automation|s441.wav|--automation $work/moves.txt --block 48"
  "96 kHz worst|s96.wav|$worst"
  "96 kHz defaults block 33|s96.wav|--block 33"
  "mono worst|m48.wav|$worst"
  "mono automation|m48.wav|--automation $work/moves.txt --block 32"
)

# The raw delayed stream from both: builds that line renders up with their input by default
# take a flag for it, older ones gave it by default.
raw_stream() { "$1" render --help 2>/dev/null | grep -q -- --no-compensate-latency && echo --no-compensate-latency || true; }
base_raw=$(raw_stream "$base")
new_raw=$(raw_stream "$new")

failures=0
index=0
for row in "${cases[@]}"; do
  IFS='|' read -r name input options <<<"$row"
  index=$((index + 1))
  # shellcheck disable=SC2086  # the options are words
  "$base" render "$work/$input" "$work/base$index.wav" --quiet --float64 $base_raw $options
  # shellcheck disable=SC2086
  "$new" render "$work/$input" "$work/new$index.wav" --quiet --float64 $new_raw $options
  # libsndfile stamps the time into the PEAK chunk: compare from the sample data on.
  data=$(grep -obUa data "$work/base$index.wav" | head -n 1 | cut -d: -f1)
  if [ -n "$data" ] && cmp -s -i "$data" "$work/base$index.wav" "$work/new$index.wav"; then
    echo "same    $name"
  else
    echo "DIFFER  $name"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] && echo "compare-renders: all ${#cases[@]} cases bit-identical" || {
  echo "compare-renders: $failures of ${#cases[@]} cases differ" >&2
  exit 1
}
