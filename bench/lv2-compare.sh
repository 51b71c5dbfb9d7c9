#!/usr/bin/env bash
# Times Corvale's LV2 plug-in (default settings and the worst case) beside other LV2 plug-ins
# from Debian, all through our own lilv host in one run, in nanoseconds per stereo frame at
# 48 kHz, at two block sizes. The plug-ins and block sizes take turns, round after round, and
# each row keeps its best round: on a shared machine the best is the plug-in's own cost, and
# taking turns exposes every row to the same background load. A mono plug-in is timed on one
# channel and counted twice, as a stereo track needs two instances of it.
#
#   bench/lv2-compare.sh [BUILD_DIR]      (or: cmake --build BUILD_DIR --target lv2-compare)
#
# BUILD_DIR (default build-hosts) holds tests/hosts/lv2/corvale_lv2host and bin/Corvale.lv2.
# Environment: BLOCKS (default "64 256"), ROUNDS (default 5), SECONDS_PER_PASS (default 5; the
# host times PASSES passes over that much generated noise at 48 kHz and reports its best),
# PASSES (default 3); on a loaded machine many short passes (SECONDS_PER_PASS=0.25 PASSES=25)
# give the best pass a chance to run without being preempted. Packages: calf-plugins x42-plugins invada-studio-plugins-lv2 guitarix-lv2
# zam-plugins; a plug-in that is not installed shows as "not loaded".
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(cd "${1:-$root/build-hosts}" && pwd)
host=$build_dir/tests/hosts/lv2/corvale_lv2host
read -r -a blocks <<<"${BLOCKS:-64 256}"
rounds=${ROUNDS:-5}
seconds=${SECONDS_PER_PASS:-5}
passes=${PASSES:-3}
[ -x "$host" ] || { echo "lv2-compare: no $host; build the target corvale_lv2host" >&2; exit 1; }
[ -d "$build_dir/bin/Corvale.lv2" ] || { echo "lv2-compare: no $build_dir/bin/Corvale.lv2; build Corvale-lv2" >&2; exit 1; }

# Our bundle beside the system's: lilv reads LV2_PATH only, and the build folder's other
# formats must not be on it.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
ln -s "$build_dir/bin/Corvale.lv2" "$scratch/Corvale.lv2"
export LV2_PATH="$scratch:/usr/lib/lv2:/usr/local/lib/lv2"

# name | URI | channels counted (2: stereo plug-in; 1: mono, its time doubled) | host options
rows=(
  "Corvale worst case|urn:veltmark:corvale|2|--set gain=10 --set mic_pre=1 --set oversampling=1 --set filter_bypass=1 --set highpass_filter=2 --set lowpass_filter=2"
  "Calf Tape Simulator|http://calf.sourceforge.net/plugins/TapeSimulator|2|"
  "guitarix stereo amp|http://guitarix.sourceforge.net/plugins/gx_amp_stereo#GUITARIX_ST|2|"
  "gxtape (stereo)|http://guitarix.sourceforge.net/plugins/gxtape_st#tape|2|"
  "ZamTube (2 x mono)|urn:zamaudio:ZamTube|1|"
  "Corvale default|urn:veltmark:corvale|2|"
  "Calf Saturator|http://calf.sourceforge.net/plugins/Saturator|2|"
  "Invada Tube (stereo)|http://invadarecords.com/plugins/lv2/tube/stereo|2|"
  "x42 fil4 (stereo)|http://gareus.org/oss/lv2/fil4#stereo|2|"
)

declare -A best
for ((round = 1; round <= rounds; ++round)); do
  for block in "${blocks[@]}"; do
    for row in "${rows[@]}"; do
      IFS='|' read -r name uri counted options <<<"$row"
      key="$name|$block"
      # shellcheck disable=SC2086  # the options are words
      line=$("$host" "$uri" --time "$passes" --seconds "$seconds" --block "$block" $options 2>/dev/null | grep '^ns_per_frame' || true)
      value=$(awk -v counted="$counted" '{print $3 * 2 / counted}' <<<"$line")
      if [ -z "$line" ]; then
        best[$key]=missing
      elif [ "${best[$key]:-}" = "" ] || awk -v a="$value" -v b="${best[$key]}" 'BEGIN { exit !(a < b) }'; then
        best[$key]=$value
      fi
    done
  done
done

echo "LV2 plug-ins through corvale_lv2host: ns per stereo frame at 48 kHz, noise input, best of $rounds interleaved rounds"
printf '%-28s' "plug-in"
for block in "${blocks[@]}"; do printf ' %12s' "block $block"; done
printf '\n'
for row in "${rows[@]}"; do
  IFS='|' read -r name _ <<<"$row"
  printf '%-28s' "$name"
  for block in "${blocks[@]}"; do
    value=${best["$name|$block"]}
    if [ "$value" = missing ]; then printf ' %12s' "not loaded"; else printf ' %12.1f' "$value"; fi
  done
  printf '\n'
done

# The targets: the worst case at most 0.85 of the faster of the tape simulator and the stereo
# amp, the default settings no slower than the tube.
echo
for block in "${blocks[@]}"; do
  worst=${best["Corvale worst case|$block"]}
  tape=${best["Calf Tape Simulator|$block"]}
  amp=${best["guitarix stereo amp|$block"]}
  default=${best["Corvale default|$block"]}
  tube=${best["Invada Tube (stereo)|$block"]}
  if [ "$worst" != missing ] && [ "$tape" != missing ] && [ "$amp" != missing ]; then
    awk -v w="$worst" -v t="$tape" -v a="$amp" -v b="$block" 'BEGIN {
      f = t < a ? t : a
      printf "block %s: worst case / faster of Calf Tape Simulator and guitarix stereo amp = %.2f (target <= 0.85)\n", b, w / f }'
  fi
  if [ "$default" != missing ] && [ "$tube" != missing ]; then
    awk -v d="$default" -v t="$tube" -v b="$block" 'BEGIN {
      printf "block %s: default / Invada Tube = %.2f (target <= 1.00)\n", b, d / t }'
  fi
done
