#!/usr/bin/env bash
# Times whole-program renders of `corvale render` on a stereo 48 kHz 32-bit float file (60 s of
# the benchmarks' program material by default) in the heaviest and the default settings, and
# reports them as ratios against baselines timed in the same run:
#   - the renderer's own full-bypass row (preamp out, filter out): the same file reading,
#     conversion and writing with the chain switched out, so the ratio is what the DSP adds;
#   - sndfile-convert of the same file to 32-bit float WAV, when sndfile-programs is
#     installed: what reading and writing the file costs outside our program. corvale render
#     also syncs its output to disk before moving it into place, which sndfile-convert does
#     not, so the wall-clock ratio against it includes that wait; the CPU-time columns
#     (user + system) leave it out.
#
#   bench/render-timing.sh [BUILD_DIR]
#
# BUILD_DIR holds cli/corvale and bench/make_program_wav (default: the first build*/ folder of
# the repository that has both). Environment: CORVALE and MAKE_PROGRAM_WAV override the two
# programs, RUNS (default 5) sets the timed runs per command, AUDIO_SECONDS (default 60) the
# file's length, KEEP_DIR=1 keeps the scratch folder. Uses hyperfine when installed, unless
# USE_HYPERFINE=0; otherwise the commands are timed in turn, round after round, which suits a
# machine shared with other work better (medians of RUNS).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-5}
seconds=${AUDIO_SECONDS:-60}

build_dir=${1:-}
if [ -n "$build_dir" ]; then
  [ -d "$build_dir" ] || { echo "render-timing: no folder $build_dir" >&2; exit 1; }
  build_dir=$(cd "$build_dir" && pwd)
else
  # The first build folder that has both programs, so they come from the same tree.
  for dir in "$root"/build*/; do
    if [ -x "${dir}cli/corvale" ] && [ -x "${dir}bench/make_program_wav" ]; then
      build_dir=${dir%/}
      break
    fi
  done
fi
corvale=${CORVALE:-${build_dir:+$build_dir/cli/corvale}}
generator=${MAKE_PROGRAM_WAV:-${build_dir:+$build_dir/bench/make_program_wav}}
if [ -z "$corvale" ] || [ ! -x "$corvale" ]; then
  echo "render-timing: no corvale binary found (build the 'corvale' target, or set CORVALE)" >&2
  exit 1
fi
if [ -z "$generator" ] || [ ! -x "$generator" ]; then
  echo "render-timing: no make_program_wav found (build it in bench/, needs libsndfile; or set MAKE_PROGRAM_WAV)" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/corvale-render-timing.XXXXXX")
if [ "${KEEP_DIR:-0}" = 1 ]; then
  echo "render-timing: scratch folder $work kept"
else
  trap 'rm -rf "$work"' EXIT
fi

input="$work/program.wav"
"$generator" "$input" "$seconds"

# name|command; the first row is the baseline the ratios are taken against.
rows=(
  "bypass|\"$corvale\" render \"$input\" \"$work/bypass.wav\" --quiet --preamp out --filter out"
  "default|\"$corvale\" render \"$input\" \"$work/default.wav\" --quiet"
  "worst|\"$corvale\" render \"$input\" \"$work/worst.wav\" --quiet --gain 30dB --mic --oversampling --filter in --hpf 70Hz --lpf 6kHz"
)
if command -v sndfile-convert >/dev/null; then
  rows+=("sndfile-convert|sndfile-convert -float32 \"$input\" \"$work/converted.wav\"")
fi

# One untimed run of each: a command that fails must stop the script, not be timed.
for row in "${rows[@]}"; do
  name=${row%%|*}
  if ! bash -c "${row#*|}" >"$work/$name.log" 2>&1; then
    echo "render-timing: '$name' failed:" >&2
    cat "$work/$name.log" >&2
    exit 1
  fi
done

results="$work/results.csv" # name,median wall s,min wall s,cpu s (hyperfine: mean; else median)
: >"$results"
if [ "${USE_HYPERFINE:-1}" != 0 ] && command -v hyperfine >/dev/null; then
  args=()
  for row in "${rows[@]}"; do
    args+=(-n "${row%%|*}" "${row#*|}")
  done
  hyperfine --style basic --warmup 1 --runs "$runs" --export-csv "$work/hyperfine.csv" "${args[@]}" >&2
  # hyperfine's CSV: command,mean,stddev,median,user,system,min,max
  awk -F, 'NR > 1 { print $1 "," $4 "," $7 "," ($5 + $6) }' "$work/hyperfine.csv" >"$results"
  timer="hyperfine, $runs runs after 1 warm-up"
else
  # Round-robin: each round times every command once, so a burst of other load on a shared
  # machine falls on all of them rather than on whichever ran at the time. Bash's own `time`
  # gives wall-clock, user and system seconds of the command and its children.
  TIMEFORMAT='%R %U %S'
  for ((i = 0; i < runs; ++i)); do
    for row in "${rows[@]}"; do
      name=${row%%|*}
      { time eval "${row#*|}" >/dev/null 2>&1; } 2>>"$work/$name.times"
    done
  done
  for row in "${rows[@]}"; do
    name=${row%%|*}
    sorted_wall=$(awk '{ print $1 }' "$work/$name.times" | sort -g)
    sorted_cpu=$(awk '{ print $2 + $3 }' "$work/$name.times" | sort -g)
    median=$(echo "$sorted_wall" | awk -v n="$runs" 'NR == int((n + 1) / 2)')
    minimum=$(echo "$sorted_wall" | head -n 1)
    cpu=$(echo "$sorted_cpu" | awk -v n="$runs" 'NR == int((n + 1) / 2)')
    echo "$name,$median,$minimum,$cpu" >>"$results"
  done
  timer="median of $runs round-robin runs; hyperfine not used"
fi

echo
echo "corvale render on ${seconds} s of stereo 48 kHz float ($timer)"
echo "binary: $corvale"
awk -F, -v seconds="$seconds" '
  {
    name[NR] = $1; t[NR] = $2; tmin[NR] = $3; cpu[NR] = $4
    if ($1 == "sndfile-convert") { conv = $2; convCpu = $4 }
  }
  END {
    hasCpu = cpu[1] != ""
    printf "%-16s %9s %9s %11s %9s", "command", "median s", "min s", "x realtime", "x bypass"
    if (conv) printf " %10s", "x convert"
    if (hasCpu) printf " %9s %13s", "cpu s", "cpu x bypass"
    if (hasCpu && conv) printf " %14s", "cpu x convert"
    printf "\n"
    for (i = 1; i <= NR; ++i) {
      printf "%-16s %9.3f %9.3f %11.1f %9.2f", name[i], t[i], tmin[i], seconds / t[i], t[i] / t[1]
      if (conv) printf " %10.2f", t[i] / conv
      if (hasCpu) printf " %9.3f %13.2f", cpu[i], cpu[i] / cpu[1]
      if (hasCpu && conv) printf " %14.2f", cpu[i] / convCpu
      printf "\n"
    }
  }' "$results"
