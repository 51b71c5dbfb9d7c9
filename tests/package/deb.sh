#!/usr/bin/env bash
# The Debian package as a user meets it: made by CPack from the build as it stands, checked by
# lintian, installed into a scratch root by dpkg (its own admin folder; the machine's /usr is
# never touched), used from there (lv2ls finds the LV2 plug-ins, the installed corvale renders
# the same bits as the build tree's, our CLAP host loads the installed CLAP and renders the
# same bits as the build tree's), and removed again, leaving nothing behind.
# Usage: deb.sh BUILD_DIR CLAPHOST [CPACK]
set -euo pipefail
build=$1
claphost=$2
cpack=${3:-cpack}
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

echo "== cpack"
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log"; fail "cpack"; }
debs=("$tmp"/out/corvale_*_amd64.deb)
[[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || fail "expected one corvale_<version>_amd64.deb, got: ${debs[*]}"
deb=${debs[0]}
dpkg-deb --field "$deb" Depends | grep -q "libc6" || fail "no Depends computed by dpkg-shlibdeps"
echo "$(basename "$deb"): $(dpkg-deb --field "$deb" Depends)"

echo "== lintian"
# Root or not, the report is the same; lintian only warns that it runs as root.
lintian --pedantic --display-level ">=pedantic" "$deb" >"$tmp/lintian.txt" 2>&1 || true
grep -v "running with root privileges" "$tmp/lintian.txt" || true
if grep -q "^E: " "$tmp/lintian.txt"; then fail "lintian reports errors"; fi

echo "== install into a scratch root"
root=$tmp/root
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
: >"$root/var/lib/dpkg/status"
# The scratch root's own database knows none of the libraries the package depends on.
dpkg_root() { dpkg --root="$root" --log="$tmp/dpkg.log" --force-not-root --force-depends "$@"; }
dpkg_root -i "$deb" >"$tmp/dpkg-install.log" 2>&1 || { cat "$tmp/dpkg-install.log"; fail "dpkg -i"; }
dpkg_root -L corvale | sed "s|^|  |" | grep -v "^  /\.$" | sort >"$tmp/files.txt"
for want in /usr/lib/lv2/Corvale.lv2/manifest.ttl /usr/lib/lv2/CorvaleMono.lv2/CorvaleMono_dsp.so \
            /usr/lib/vst3/Corvale.vst3/Contents/x86_64-linux/Corvale.so /usr/lib/clap/Corvale.clap \
            /usr/lib/clap/CorvaleMono.clap /usr/bin/Corvale /usr/bin/CorvaleMono /usr/bin/corvale \
            /usr/share/man/man1/corvale.1.gz /usr/share/bash-completion/completions/corvale \
            /usr/share/applications/com.veltmark.corvale.desktop /usr/share/icons/hicolor/128x128/apps/corvale.png \
            /usr/share/doc/corvale/copyright /usr/share/doc/corvale/README.md; do
  grep -qx "  $want" "$tmp/files.txt" || fail "the package has no $want"
  [[ -e $root$want ]] || fail "$want is not installed"
done
echo "$(grep -c . "$tmp/files.txt") paths installed"

echo "== lv2ls"
LV2_PATH="$root/usr/lib/lv2" lv2ls | sort >"$tmp/lv2ls.txt"
cat "$tmp/lv2ls.txt"
diff <(printf 'urn:veltmark:corvale\nurn:veltmark:corvale-mono\n') "$tmp/lv2ls.txt" || fail "lv2ls lists other plug-ins"

echo "== render with the installed corvale"
python3 "$here/make_wav.py" "$tmp/in.wav"
settings=(--gain 30dB --mic --filter in --hpf 70Hz --lpf 8kHz --oversampling --output -3.5 --quiet)
"$root/usr/bin/corvale" render "$tmp/in.wav" "$tmp/installed.wav" --float64 "${settings[@]}"
"$build/cli/corvale" render "$tmp/in.wav" "$tmp/build.wav" --float64 "${settings[@]}"
cmp "$tmp/installed.wav" "$tmp/build.wav" || fail "the installed corvale renders other bits than the build tree's"
if cmp -s "$tmp/installed.wav" "$tmp/in.wav"; then fail "the render left the input as it was"; fi
echo "installed corvale: $(stat -c %s "$tmp/installed.wav") bytes, equal to the build tree's ($(sha256sum <"$tmp/installed.wav" | cut -c1-16))"

echo "== the installed CLAP in our CLAP host"
"$claphost" params "$root/usr/lib/clap/Corvale.clap" >"$tmp/clap-params.txt"
head -1 "$tmp/clap-params.txt"
grep -q '^plugin com.veltmark.corvale "Corvale"' "$tmp/clap-params.txt" || fail "the installed CLAP is not Corvale"
clap_set=(--set Gain=10 --set "Mic Pre=1" --set "Filter Bypass=1" --set "Highpass Filter=2")
"$claphost" render "$root/usr/lib/clap/Corvale.clap" "$tmp/in.wav" "$tmp/clap-installed.wav" "${clap_set[@]}"
"$claphost" render "$build/bin/Corvale.clap" "$tmp/in.wav" "$tmp/clap-build.wav" "${clap_set[@]}"
cmp "$tmp/clap-installed.wav" "$tmp/clap-build.wav" || fail "the installed CLAP renders other bits than the build tree's"
echo "installed CLAP: render equal to the build tree's"

echo "== manual pages and completion as installed"
for page in corvale Corvale; do
  MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" >"$tmp/$page.txt" 2>"$tmp/man-warnings.txt"
  [[ ! -s "$tmp/man-warnings.txt" ]] || { cat "$tmp/man-warnings.txt"; fail "$page(1) has formatting warnings"; }
done
grep -q "AUTOMATION FILE" "$tmp/corvale.txt" || fail "corvale(1) does not render"
MANWIDTH=80 man -M "$root/usr/share/man" -P cat corvale 2>/dev/null | grep -q "render audio files" || fail "man corvale shows another page"
MANWIDTH=80 man -M "$root/usr/share/man" -P cat CorvaleMono 2>/dev/null | grep -q "JACK program" || fail "man CorvaleMono finds no page"
PATH="$root/usr/bin:$PATH" bash -c "source '$root/usr/share/bash-completion/completions/corvale'
  COMP_WORDS=(corvale render --hpf ''); COMP_CWORD=3; _corvale; [[ \" \${COMPREPLY[*]} \" == *' 70Hz '* ]]" ||
  fail "the installed completion offers no 70Hz after --hpf"

echo "== remove"
dpkg_root --purge corvale >"$tmp/dpkg-remove.log" 2>&1 || { cat "$tmp/dpkg-remove.log"; fail "dpkg --purge"; }
left=$(find "$root" -mindepth 1 -not -path "$root/var" -not -path "$root/var/lib" -not -path "$root/var/lib/dpkg" \
  -not -path "$root/var/lib/dpkg/*" -print)
[[ -z $left ]] || fail "left behind after removal: $left"
if ls "$root/var/lib/dpkg/info/" | grep -q "^corvale\."; then fail "dpkg still keeps corvale's files list"; fi
echo "removed; nothing left outside dpkg's own database"
echo "package file list:"
cat "$tmp/files.txt"
