#!/usr/bin/env bash
# The bash completion, driven as bash drives it: the words offered at each point of a command
# line, taken from the tool itself (`corvale complete`).
# Usage: completion.sh CORVALE COMPLETION_FILE
set -euo pipefail
tool=$1
completion=$(realpath "$2")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/bin" "$tmp/work/takes"
ln -s "$(realpath "$tool")" "$tmp/bin/corvale"
: >"$tmp/work/takes/a.wav"
: >"$tmp/work/session.bin"
PATH="$tmp/bin:$PATH"
cd "$tmp/work"
# shellcheck source=/dev/null
source "$completion"

failures=0
# expect "WORDS OFFERED" word... : the command line ends with the word being completed.
expect() {
  local want=$1
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _corvale
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//')
  want=$(tr ' ' '\n' <<<"$want" | sort | tr '\n' ' ' | sed 's/ $//')
  if [[ $got != "$want" ]]; then
    echo "FAIL [$*]: offered '$got', expected '$want'"
    failures=$((failures + 1))
  fi
}

# The subcommands as the tool's --help lists them.
expect "$(corvale --help | sed -n '/^Subcommands:/,$p' | grep -oE '^  [a-z]+' | tr -d ' ' | tr '\n' ' ')--help --version" corvale ""
expect "render" corvale re
expect "snapshot state" corvale s
expect "--hpf --help" corvale render --h
expect "--scale --screen-factor --state" corvale snapshot --s
expect "--no-compensate-latency --no-mic --no-phase --no-oversampling" corvale render in.wav out.wav --no
expect "--compensate-latency" corvale render in.wav out.wav --comp
expect "--no-mic --no-phase --no-oversampling" corvale snapshot --no
expect "OFF 45Hz 70Hz 160Hz 360Hz" corvale render --hpf ""
expect "OFF 8kHz 6kHz 4kHz 2kHz" corvale snapshot --lpf ""
expect "30dB 35dB" corvale render a.wav b.wav --gain 3
expect "-20dB" corvale render --gain -2
expect "in out" corvale render --filter ""
expect "in" corvale snapshot --preamp i
expect "" corvale render --output ""
expect "session.bin" corvale render --state se
expect "takes" corvale render --out-dir ""
expect "takes" corvale render --mic t
expect "" corvale render --block ""

# Preset names hold spaces: each is offered whole, escaped for the command line, in any case.
COMP_WORDS=(corvale render --preset "warm"); COMP_CWORD=3; COMPREPLY=(); _corvale
if [[ ${#COMPREPLY[@]} != 1 || ${COMPREPLY[0]} != 'Warm\ Vocal\ Mic' ]]; then
  echo "FAIL [corvale render --preset warm]: offered '${COMPREPLY[*]}', expected 'Warm\ Vocal\ Mic'"
  failures=$((failures + 1))
fi
COMP_WORDS=(corvale snapshot --preset ""); COMP_CWORD=3; COMPREPLY=(); _corvale
if [[ ${#COMPREPLY[@]} != $(corvale presets | sed -n '2,/^$/p' | grep -c .) ]]; then
  echo "FAIL [corvale snapshot --preset]: offered '${COMPREPLY[*]}', not every preset"
  failures=$((failures + 1))
fi

# Every option of every subcommand is offered, as the tool's --help lists it.
for sub in $(corvale complete); do
  COMP_WORDS=(corvale "$sub" "--"); COMP_CWORD=2; _corvale
  for option in $(corvale "$sub" --help | grep -oE '^  -[^ ]*' | tr ',' '\n' | grep -o -- '--.*'); do
    if [[ " ${COMPREPLY[*]} " != *" $option "* ]]; then
      echo "FAIL: corvale $sub: $option is in --help but not offered"
      failures=$((failures + 1))
    fi
  done
done

[[ $failures == 0 ]] && echo "completion: every case offered as expected"
exit $((failures > 0))
