#!/usr/bin/env bash
# Real LV2 plug-ins (Debian's mda-lv2) published as bundles, installed with the real app by a click
# for the user alone, with no password and as a user who is not root (nobody, when the test runs as
# root): a real host (lilv's lv2ls and lv2apply), told to look in that user's ~/.lv2 alone, lists
# them and plays a sound through one; the details open the folder the bundle lies in (through
# xdg-open, a stand-in here); a file deleted by hand shows on the card, whose Repair puts it
# back after the window sat idle; an update swaps the new bundle in; Remove from the menu leaves the host without them and nothing behind; the bundle copied into
# ~/.lv2 by hand while the app was closed shows as installed after a restart, at the version its own
# data gives, and Remove takes it away. Screenshots go to
# $TEST_ARTIFACTS/bundles-for-the-user.
# Usage: app_bundles_for_the_user.sh APP STATIC-STORE TEST-BINARY
source "$(dirname "$0")/lib.sh"
app=$1 store=$2 tests=$3
bundle=/usr/lib/lv2/mda.lv2
overdrive=http://drobilla.net/plugins/mda/Overdrive
[[ -f $bundle/manifest.ttl ]] && command -v lv2ls > /dev/null && command -v lv2apply > /dev/null \
    || { echo "FAIL: needs mda-lv2 and lilv-utils (scripts/deps.sh)"; exit 1; }
begin_test bundles-for-the-user
chmod 755 "$tmp" # the other user reaches the app's copy here

# The vendor's archive, made by zip from Debian's bundle, and a catalogue that names the bundle.
mkdir -p "$tmp/site/api" "$tmp/site/files" "$tmp/vendor/mda-1.2.10"
cp -r "$bundle" "$tmp/vendor/mda-1.2.10/"
(cd "$tmp/vendor" && zip -q -r "$tmp/site/files/mda.zip" mda-1.2.10)
sha=$(sha256sum "$tmp/site/files/mda.zip" | cut -d' ' -f1)
start_static_store "$tmp/site"
cat > "$tmp/site/api/catalog" << CATALOG
{"products": [{"id": "mda", "name": "MDA Plug-ins", "version": "1.2.10", "description": "Thirty classics.",
 "downloads": {"linux": "http://127.0.0.1:$port/files/mda.zip"}, "sha256": {"linux": "$sha"},
 "installer": {"linux": {"type": "bundles", "bundles": ["mda.lv2"]}}}]}
CATALOG
read_layout "$tmp/site/api/catalog"

# The user: nobody when the test runs as root, with a home of its own; else the one running it.
home="$tmp/user"
mkdir -p "$home/config/Mirelund Audio"
data="$home/config/Mirelund Audio"
printf 'http://127.0.0.1:%s' "$port" > "$data/server.txt"
cp "$app" "$tmp/mirelund-audio" && chmod 755 "$tmp/mirelund-audio"
as_user=()
if [[ $(id -u) == 0 ]]; then
    chown -R 65534:65534 "$home"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
host() { env LV2_PATH="$home/.lv2" "$@"; }
host lv2ls | grep -qx "$overdrive" && fail "the host found the plug-in before it was installed"

# xdg-open, a stand-in that writes down what it was given.
mkdir -p "$tmp/bin" "$tmp/opened"
chmod 777 "$tmp/opened"
printf '#!/bin/sh\nfor a in "$@"; do printf "%%s\\n" "$a"; done >> "%s/opened/log"\n' "$tmp" > "$tmp/bin/xdg-open"
chmod 755 "$tmp/bin" "$tmp/bin/xdg-open"

start_private_display 310 || fail "no X server could be started"
"${as_user[@]}" env -u XDG_RUNTIME_DIR HOME="$home" XDG_CONFIG_HOME="$home/config" PATH="$tmp/bin:$PATH" \
    "$tmp/mirelund-audio" & pids+=($!)
waitFor "the app's window" find_app_window
waitFor "the catalogue" test -f "$data/Cache/catalog.json"
sleep 1

# Installed from a click, for the user alone: in ~/.lv2, the user's own, and the host plays it.
xdotool mousemove --window "$wid" ${at[card0.main]} click 1
waitFor "the install record" test -s "$data/Installed/mda.txt"
grep -qx 'scope: user' <(tr -d '\r' < "$data/Installed/mda.txt") || fail "the record is not the user's own"
[[ -f $home/.lv2/mda.lv2/manifest.ttl ]] || fail "the bundle is not in ~/.lv2"
[[ $(stat -c %u "$home/.lv2/mda.lv2/Overdrive.so") == $(stat -c %u "$home") ]] || fail "the bundle is not the user's"
host lv2ls | grep -qx "$overdrive" || fail "lv2ls does not list what the app placed: $(host lv2ls 2>&1 | head -n 3)"
{ printf 'RIFF\x24\xb1\x02\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x02\x00\x44\xac\x00\x00\x10\xb1\x02\x00\x04\x00\x10\x00data\x00\xb1\x02\x00'
  head -c 176400 /dev/urandom; } > "$tmp/in.wav"
host lv2apply -i "$tmp/in.wav" -o "$tmp/out.wav" -c drive 1.0 "$overdrive" > "$tmp/apply.out" 2>&1 \
    || fail "lv2apply could not play it: $(cat "$tmp/apply.out")"
[[ -s $tmp/out.wav ]] && ! cmp -s "$tmp/in.wav" "$tmp/out.wav" || fail "lv2apply wrote nothing the plug-in changed"
xdotool mousemove 1500 900
sleep 0.5
import -window "$wid" "$shots/01-installed.png"
echo "installed by a click into ~/.lv2; lv2ls lists it and lv2apply played a sound through mda Overdrive"

# The details say where the bundle lies: past Back, the main button and More, its folder's link.
read -r cx cy <<< "${at[card0]}"
xdotool mousemove --window "$wid" "$cx" "$cy" click 1
sleep 1
import -window "$wid" "$shots/01b-details.png"
xdotool key --clearmodifiers Tab Tab Return
waitFor "the bundle's folder handed to xdg-open" test -s "$tmp/opened/log"
[[ $(head -n 1 "$tmp/opened/log") == "file://$home/.lv2" ]] || fail "the details opened $(head -n 1 "$tmp/opened/log")"
xdotool key --clearmodifiers Escape
sleep 0.5
echo "the details opened the folder the bundle lies in"

# A file deleted by hand: the card says so and offers Repair, which puts it back.
# Repair is tapped once (pointer and click at once) after the window sat idle for ten seconds.
rm "$home/.lv2/mda.lv2/Overdrive.so"
sleep 4
xdotool mousemove 1500 900
sleep 0.5
import -window "$wid" "$shots/02-missing.png"
sleep 10
xdotool mousemove --window "$wid" ${at[card0.main]} click 1
waitFor "Repair to put the deleted file back" test -f "$home/.lv2/mda.lv2/Overdrive.so"
cmp -s "$bundle/Overdrive.so" "$home/.lv2/mda.lv2/Overdrive.so" || fail "the file put back is not the bundle's"
host lv2ls | grep -qx "$overdrive" || fail "after the repair lv2ls does not list it"
sleep 1
xdotool mousemove 1500 900
sleep 0.5
import -window "$wid" "$shots/03-repaired.png"
echo "a file deleted by hand was put back by Repair"

# Updated after a restart that finds a newer version in the catalogue: the new bundle (which adds a
# file) is swapped in whole, and the host still plays it.
kill "${pids[-1]}"
wait "${pids[-1]}" 2> /dev/null || true
printf 'notes of 1.2.11\n' > "$tmp/vendor/mda-1.2.10/mda.lv2/NEWS"
(cd "$tmp/vendor" && zip -q -r "$tmp/site/files/mda-1.2.11.zip" mda-1.2.10)
sha=$(sha256sum "$tmp/site/files/mda-1.2.11.zip" | cut -d' ' -f1)
sed -i "s/\"version\": \"1.2.10\"/\"version\": \"1.2.11\"/; s|files/mda.zip|files/mda-1.2.11.zip|; s/[0-9a-f]\{64\}/$sha/" \
    "$tmp/site/api/catalog"
"${as_user[@]}" env -u XDG_RUNTIME_DIR HOME="$home" XDG_CONFIG_HOME="$home/config" PATH="$tmp/bin:$PATH" \
    "$tmp/mirelund-audio" & pids+=($!)
waitFor "the app's window after the restart" find_app_window
waitFor "the new catalogue" grep -q '1.2.11' "$data/Cache/catalog.json"
sleep 2
waitFor "the app's window as it settled" find_app_window
xdotool mousemove --window "$wid" ${at[card0.main]} click 1
waitFor "the record of the update" grep -qx '1.2.11' <(head -n 1 "$data/Installed/mda.txt" | tr -d '\r')
cmp -s "$tmp/vendor/mda-1.2.10/mda.lv2/NEWS" "$home/.lv2/mda.lv2/NEWS" || fail "the update's new file is not in the bundle"
[[ $(ls -A "$home/.lv2") == mda.lv2 ]] || fail "the update left beside the bundle: $(ls -A "$home/.lv2")"
grep -q "$home/.lv2/mda.lv2/NEWS" "$data/Installed/mda.placed" || fail "the list of what was placed lacks the new file"
host lv2ls | grep -qx "$overdrive" || fail "after the update lv2ls does not list it"
host lv2apply -i "$tmp/in.wav" -o "$tmp/out2.wav" -c drive 1.0 "$overdrive" > "$tmp/apply.out" 2>&1 \
    || fail "lv2apply could not play the update: $(cat "$tmp/apply.out")"
xdotool mousemove 1500 900
sleep 0.5
import -window "$wid" "$shots/03b-updated.png"
echo "updated after a restart: the new bundle was swapped in whole and the host plays it"

# Removed from its menu (Remove... is its last item) and the question's Remove, by keys.
xdotool mousemove --window "$wid" ${at[card0.more]} click 1
sleep 1
xdotool key Up Return
sleep 1
import -window "$wid" "$shots/04-removal-question.png"
xdotool key shift+Tab Return
waitFor "the record to go" test ! -e "$data/Installed/mda.txt"
host lv2ls | grep -qx "$overdrive" && fail "lv2ls still lists it after its removal"
[[ ! -e $home/.lv2/mda.lv2 ]] || fail "the bundle is still there: $(ls "$home/.lv2/mda.lv2" | head -n 3)"
[[ ! -e $data/Installed/mda.placed ]] || fail "the list of what was placed stayed"
echo "removed from the menu: the host lists nothing of it, and nothing is left"

# Copied by hand while the app is closed: found at the next start, and removable.
kill "${pids[-1]}"
wait "${pids[-1]}" 2> /dev/null || true
mkdir -p "$home/.lv2"
cp -r "$bundle" "$home/.lv2/"
[[ $(id -u) == 0 ]] && chown -R 65534:65534 "$home/.lv2"
"${as_user[@]}" env -u XDG_RUNTIME_DIR HOME="$home" XDG_CONFIG_HOME="$home/config" PATH="$tmp/bin:$PATH" \
    "$tmp/mirelund-audio" & pids+=($!)
waitFor "the app's window after the restart" find_app_window
waitFor "a record of what was found" test -s "$data/Installed/mda.txt"
# mda's data gives lv2:minorVersion 2 and lv2:microVersion 0 (or the like): no version of the store's.
[[ $(head -n 1 "$data/Installed/mda.txt" | tr -d '\r') =~ ^[0-9]+\.[0-9]+$ ]] \
    || fail "what was found is recorded at $(head -n 1 "$data/Installed/mda.txt"), not the version its data gives"
waitFor "what was found listed as placed" grep -q "$home/.lv2/mda.lv2/Overdrive.so" "$data/Installed/mda.placed"
sleep 1
xdotool mousemove 1500 900
sleep 0.5
import -window "$wid" "$shots/05-found-outside.png"
xdotool mousemove --window "$wid" ${at[card0.more]} click 1
sleep 1
xdotool key Up Return
sleep 1
xdotool key shift+Tab Return
waitFor "the found bundle's record to go" test ! -e "$data/Installed/mda.txt"
[[ ! -e $home/.lv2/mda.lv2 ]] || fail "the bundle found outside the app is still there after its removal"
echo "PASS: installed for the user alone with no password, played by a real host, repaired, removed whole;"
echo "PASS: a bundle copied in by hand was found at the next start and removed"
