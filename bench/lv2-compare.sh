#!/usr/bin/env bash
# Times Corvale's LV2 plug-in (default settings and the worst case) beside other LV2 plug-ins
# from Debian, all through our own lilv host in one run, in nanoseconds per stereo frame, with
# ratios to the first row. The plug-ins take turns, round after round, and each row keeps its
# best round: on a shared machine the best is the plug-in's own cost, and taking turns exposes
# every row to the same background load.
#
#   bench/lv2-compare.sh [BUILD_DIR]      (or: cmake --build BUILD_DIR --target lv2-compare)
#
# BUILD_DIR (default build-hosts) holds tests/hosts/lv2/corvale_lv2host and bin/Corvale.lv2.
# Environment: BLOCK (default 64), ROUNDS (default 5), SECONDS_PER_PASS (default 5; the host
# times PASSES passes over that much generated noise at 48 kHz and reports its best), PASSES
# (default 3). Packages: calf-plugins x42-plugins invada-studio-plugins-lv2 guitarix-lv2.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(cd "${1:-$root/build-hosts}" && pwd)
host=$build_dir/tests/hosts/lv2/corvale_lv2host
block=${BLOCK:-64}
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

# name | URI | host options
rows=(
  "Corvale, default settings|urn:veltmark:corvale|"
  "Corvale, worst case|urn:veltmark:corvale|--set mic_pre=1 --set oversampling=1 --set filter_bypass=1 --set highpass_filter=2 --set lowpass_filter=2"
  "Calf Saturator|http://calf.sourceforge.net/plugins/Saturator|"
  "Calf Tape Simulator|http://calf.sourceforge.net/plugins/TapeSimulator|"
  "x42 fil4 (stereo)|http://gareus.org/oss/lv2/fil4#stereo|"
  "Invada Tube (stereo)|http://invadarecords.com/plugins/lv2/tube/stereo|"
  "guitarix stereo amp|http://guitarix.sourceforge.net/plugins/gx_amp_stereo#GUITARIX_ST|"
)

declare -A best
for ((round = 1; round <= rounds; ++round)); do
  for row in "${rows[@]}"; do
    IFS='|' read -r name uri options <<<"$row"
    # shellcheck disable=SC2086  # the options are words
    line=$("$host" "$uri" --time "$passes" --seconds "$seconds" --block "$block" $options 2>/dev/null | grep '^ns_per_frame' || true)
    value=$(awk '{print $3}' <<<"$line")
    if [ -z "$value" ]; then
      best[$name]=missing
    elif [ "${best[$name]:-}" = "" ] || awk -v a="$value" -v b="${best[$name]}" 'BEGIN { exit !(a < b) }'; then
      best[$name]=$value
    fi
  done
done

echo "LV2 plug-ins through corvale_lv2host, block $block, 48 kHz stereo noise, best of $rounds rounds"
printf '%-28s %14s %10s\n' "plug-in" "ns per frame" "ratio"
first=""
for row in "${rows[@]}"; do
  IFS='|' read -r name _ <<<"$row"
  value=${best[$name]}
  if [ "$value" = missing ]; then
    printf '%-28s %14s %10s\n' "$name" "not loaded" "-"
    continue
  fi
  [ -n "$first" ] || first=$value
  printf '%-28s %14.1f %10.2f\n' "$name" "$value" "$(awk -v a="$value" -v b="$first" 'BEGIN { print a / b }')"
done
