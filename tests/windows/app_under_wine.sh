#!/usr/bin/env bash
# Drives the Windows app under Wine, on a private X server with openbox, from outside: the window
# shows a loopback store's catalogue; a click installs a product through the elevated start with a
# real Windows program as its installer, and the record appears in the Wine prefix's data folder;
# a second launch brings the first window forward and exits; closing while an installer runs ends
# the app within about 2 s.
# Usage: app_under_wine.sh APP.exe FAKE_INSTALLER.exe STATIC_STORE LINUX_TESTS
set -u
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/wine.sh"
app=$1 fake=$2 store=$3 tests=$4
use_private_wine 260 || { echo "FAIL: no X server could be started"; exit 1; }

data=$(wine_data_folder)
[[ $data == /* ]] || { echo "FAIL: no application-data folder in the Wine prefix"; exit 1; }
mkdir -p "$data" "$tmp/site/api" "$tmp/site/files"

"$store" "$tmp/site" > "$tmp/port" & pids+=($!)
for _ in $(seq 100); do [[ -s $tmp/port ]] && break; sleep 0.05; done
port=$(head -n 1 "$tmp/port")
[[ -n $port ]] || { echo "FAIL: the store did not start"; exit 1; }

# The installer is a real Windows program in a zip; it writes down how it was started.
mkdir -p "$tmp/zip/Setup"
cp "$fake" "$tmp/zip/Setup/install.exe"
(cd "$tmp/zip" && zip -q -r "$tmp/site/files/reverb.zip" Setup)
sha=$(sha256sum "$tmp/site/files/reverb.zip" | cut -d' ' -f1)
cat > "$tmp/site/api/catalog" << EOF
{"products": [
 {"id": "reverb", "name": "Aurora Reverb", "description": "A hall in a box.", "version": "1.4.2",
  "downloads": {"windows": "http://127.0.0.1:$port/files/reverb.zip"}, "sha256": {"windows": "$sha"}},
 {"id": "delay", "name": "Tape Delay", "description": "Echoes of old machines.", "version": "2.0",
  "downloads": {"windows": "http://127.0.0.1:$port/files/slow.exe"}}
]}
EOF
printf 'http://127.0.0.1:%s' "$port" > "$data/server.txt"
export MIRELUND_TEST_LOG="$($wine winepath -w "$tmp/installer.log" 2> /dev/null | tr -d '\r')"

declare -A at
while read -r name x y; do at[$name]="$x $y"; done < <("$tests" --print-layout "$tmp/site/api/catalog")
[[ -n ${at[card0.main]:-} ]] || { echo "FAIL: no layout"; exit 1; }

# The window and the catalogue.
$wine "$app" > "$tmp/app.out" 2>&1 & apid=$!; pids+=("$apid")
wait_for_wine_app_window || { echo "FAIL: no 1000 x 680 window"; exit 1; }
for _ in $(seq 200); do [[ -f $data/Cache/catalog.json ]] && break; sleep 0.1; done
[[ -f $data/Cache/catalog.json ]] || { echo "FAIL: the catalogue was never fetched"; exit 1; }
sleep 1
keep_screenshot windows-catalogue.png

# Install from a click; a click before the window is ready is lost, so click until it ran.
for _ in 1 2 3 4; do
    xdotool mousemove --window "$wid" ${at[card0.main]} click 1
    for _ in $(seq 100); do [[ -s $data/Installed/reverb.txt ]] && break 2; sleep 0.1; done
done
[[ -s $data/Installed/reverb.txt ]] || { echo "FAIL: no install record; the installer wrote: $(cat "$tmp/installer.log" 2>/dev/null)"; exit 1; }
[[ $(tr -d '\r\n' < "$data/Installed/reverb.txt") == 1.4.2 ]] || { echo "FAIL: the record holds $(cat "$data/Installed/reverb.txt")"; exit 1; }
# Written by a Windows program, so its lines end in CR LF.
tr -d '\r' < "$tmp/installer.log" > "$tmp/installer.txt"
grep -q '^ran .*reverb-unpacked.Setup.install\.exe$' "$tmp/installer.txt" && grep -qx 'arg \[/S\]' "$tmp/installer.txt" \
    || { echo "FAIL: the installer was not started as expected: $(cat "$tmp/installer.log")"; exit 1; }
sleep 1
keep_screenshot windows-installed.png
echo "installed from a click: $(tr '\n' ' ' < "$tmp/installer.log")"

# A second launch brings the first window forward and exits. Wine 8 raises the window but, as a
# program in the background, does not ask the window manager to give it the keyboard: the order of
# the windows is what can be seen here.
top_window() { xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*[ ,]//'; }
xmessage -geometry 500x400+200+150 -name other -title "Other window" "Another program" & pids+=($!)
other=""
for _ in $(seq 100); do other=$(xdotool search --onlyvisible --name '^Other window$' 2>/dev/null | head -n 1); [[ -n $other ]] && break; sleep 0.1; done
xdotool windowactivate --sync "$other" 2>/dev/null
for _ in $(seq 50); do (( $(top_window) == other )) && break; sleep 0.1; done
(( $(top_window) == other )) || { echo "FAIL: the other window did not come over the app's"; exit 1; }
timeout 60 $wine "$app" > /dev/null 2>&1; rc=$?
[[ $rc != 124 ]] || { echo "FAIL: the second launch did not exit"; exit 1; }
for _ in $(seq 100); do (( $(top_window) == wid )) && break; sleep 0.1; done
(( $(top_window) == wid )) || { echo "FAIL: the first window did not come forward"; exit 1; }
kill -0 "$apid" 2>/dev/null || { echo "FAIL: the first instance is gone"; exit 1; }
windows=$(xdotool search --onlyvisible --name "$app_title" 2>/dev/null | wc -l)
[[ $windows == 1 ]] || { echo "FAIL: $windows app windows are open"; exit 1; }
echo "a second launch exited with $rc and brought the first window to the top"

# Closing while an installer runs: this one takes a minute. The app ends at once and leaves it be.
perl -pe 's/MIRELUND-WAIT-MS:0000000000/MIRELUND-WAIT-MS:0000060000/' "$fake" > "$tmp/site/files/slow.exe"
: > "$tmp/installer.log"
for _ in 1 2 3 4; do
    xdotool mousemove --window "$wid" ${at[card1.main]} click 1
    for _ in $(seq 100); do grep -q 'slow' "$tmp/installer.log" 2>/dev/null && break 2; sleep 0.1; done
done
grep -q 'slow' "$tmp/installer.log" || { echo "FAIL: the slow installer never started"; exit 1; }
keep_screenshot windows-installing.png
start=$(date +%s%N)
xdotool windowactivate --sync "$wid" key --clearmodifiers alt+F4
for _ in $(seq 200); do kill -0 "$apid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$apid" 2>/dev/null && { echo "FAIL: the app still runs 10 s after its window was closed"; exit 1; }
wait "$apid"; rc=$?
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
[[ $rc == 0 ]] || { echo "FAIL: the app ended with $rc"; exit 1; }
(( elapsed < 2500 )) || { echo "FAIL: closing took ${elapsed} ms"; exit 1; }
[[ ! -e $data/Installed/delay.txt ]] || { echo "FAIL: a record was written for the unfinished install"; exit 1; }
echo "PASS: the catalogue showed, a click installed, a second launch came to the first, closing took ${elapsed} ms"
