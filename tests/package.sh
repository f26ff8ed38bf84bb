#!/usr/bin/env bash
# Installs the build into a temporary prefix and builds the Debian package, then checks both hold
# the program, its desktop entry and its icon, and that the package declares what it needs.
# Usage: package.sh BUILD-DIR
set -u
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$tmp/prefix" > /dev/null || fail "cmake --install"
for f in bin/mirelund-audio share/applications/mirelund-audio.desktop share/icons/hicolor/256x256/apps/mirelund-audio.png; do
    [[ -f $tmp/prefix/$f ]] || fail "cmake --install left out $f"
done
[[ -x $tmp/prefix/bin/mirelund-audio ]] || fail "the program is not executable"
grep -qx 'Exec=mirelund-audio' "$tmp/prefix/share/applications/mirelund-audio.desktop" || fail "desktop entry"
grep -qx 'Icon=mirelund-audio' "$tmp/prefix/share/applications/mirelund-audio.desktop" || fail "desktop entry icon"
# The window's WM_CLASS is "Mirelund Audio" (the app script checks it), so the desktop ties it to this entry.
grep -qx 'StartupWMClass=Mirelund Audio' "$tmp/prefix/share/applications/mirelund-audio.desktop" || fail "StartupWMClass"
metainfo="$tmp/prefix/share/metainfo/audio.mirelund.MirelundAudio.metainfo.xml"
[[ -f $metainfo ]] || fail "no AppStream metainfo"
appstreamcli validate --no-net "$metainfo" || fail "the AppStream metainfo does not validate"

(cd "$tmp" && cpack --config "$build/CPackConfig.cmake" -G DEB > cpack.log 2>&1) || { cat "$tmp/cpack.log"; fail "cpack"; }
deb=$(ls "$tmp"/mirelund-audio_*_amd64.deb 2>/dev/null | head -n 1)
[[ -n $deb ]] || fail "no package was built"
depends=$(dpkg-deb -f "$deb" Depends)
# libcurl4 is the curl that transfers link (its OpenSSL flavour, from libcurl4-openssl-dev); GLib and
# libarchive are opened when first needed, so no linking declares them; pkexec
# gives a user who is not root the rights an installer needs.
for p in libx11-6 libxext6 libxrandr2 libglib2.0-0 libarchive13 libcurl4 libfreetype6 libpng16-16 libjpeg62-turbo libsodium23 pkexec; do
    [[ $depends == *"$p"* ]] || fail "the package does not depend on $p: $depends"
done
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/mirelund-audio ./usr/share/applications/mirelund-audio.desktop \
         ./usr/share/icons/hicolor/256x256/apps/mirelund-audio.png; do
    grep -q " $f\$" <<< "$contents" || fail "the package lacks $f"
done
dpkg-deb -x "$deb" "$tmp/root"
file "$tmp/root/usr/bin/mirelund-audio" | grep -q 'ELF 64-bit' || fail "the packaged program is not an executable"

# Made for real, a package that would trust no store key is refused before anything is packed; the
# build reads each form of the list.
keys=$(dirname "$0")/../cmake/StoreKeys.cmake
printf '# none yet\n\n' > "$tmp/none.txt"
printf 'untrusted comment: minisign public key\nRWQf6LRCGA9i53mlYecO4IzT51TGPpvWucNSCh1CBM0QTaLn73Y7GFO3\n' > "$tmp/minisign.txt"
printf '# old\n11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=\n' > "$tmp/bare.txt"
printf '11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=\nnot-a-key\n' > "$tmp/junk.txt"
while read -r list require want message; do
    out=$(cmake -DKEYS="$tmp/$list" -DREQUIRE_KEY="$require" -P "$keys" 2>&1)
    status=$?
    [[ $want == ok && $status == 0 ]] || [[ $want == refused && $status != 0 ]] || fail "$list, key required $require: $status: $out"
    [[ $message == - ]] || tr -s ' \n' ' ' <<< "$out" | grep -q "$message" || fail "$list: no '$message' in: $out"
done << 'TABLE'
none.txt ON refused holds no store key
none.txt OFF ok -
minisign.txt ON ok 1 store key
bare.txt ON ok 1 store key
junk.txt OFF refused line 2: not a store key
TABLE
mkdir "$tmp/refused"
out=$(cd "$tmp/refused" && cpack --config "$build/CPackConfig.cmake" -G DEB -D CPACK_MIRELUND_REQUIRE_KEY=ON 2>&1) &&
    fail "a package with no store key was made: $out"
tr -s ' \n' ' ' <<< "$out" | grep -q "holds no store key" || fail "cpack did not say why: $out"
ls "$tmp/refused"/*.deb > /dev/null 2>&1 && fail "a refused package left a .deb"

# The README's package command run after the test command in one build folder makes a package as
# shipped: the test command's choice of one without a key is not kept. Both configure a scratch
# folder with the options the scripts give (building nothing), and the package's own check decides.
root=$(cd "$(dirname "$0")/.." && pwd)
export MIRELUND_BUILD_DIR="$tmp/one-folder" MIRELUND_CONFIGURE_ONLY=1
key_check() {
    printf 'include("%s/CPackConfig.cmake")\nset(CPACK_MIRELUND_STORE_KEYS "%s")\ninclude("%s")\n' \
        "$MIRELUND_BUILD_DIR" "$tmp/none.txt" "$keys" > "$tmp/as-cpack.cmake"
    cmake -P "$tmp/as-cpack.cmake" 2>&1
}
mapfile -t test_options < <(grep -o -- '-DMIRELUND_[A-Z_]*=[A-Z]*' "$root/scripts/test.sh")
[[ ${#test_options[@]} -gt 0 ]] || fail "scripts/test.sh states no options"
"$root/scripts/build.sh" "${test_options[@]}" > /dev/null || fail "configuring as the test command does"
key_check > /dev/null || fail "the test command's build would refuse its development package"
package_command=$(sed -n '/^## Install it as a Debian package/,/^```$/p' "$root/README.md" | grep -m1 '^scripts/build.sh')
[[ -n $package_command ]] || fail "the README's package section has no scripts/build.sh command"
(cd "$root" && eval "$package_command") > /dev/null || fail "configuring as the README's package command does"
out=$(key_check) && fail "after the test command, the README's package command would make a package without a key: $out"
tr -s ' \n' ' ' <<< "$out" | grep -q "holds no store key" || fail "no reason given: $out"
unset MIRELUND_BUILD_DIR MIRELUND_CONFIGURE_ONLY

echo "PASS: $(basename "$deb"): $depends"
