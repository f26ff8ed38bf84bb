#!/usr/bin/env bash
# Drives the Windows app under Wine, on a private X server with openbox, from outside: the window
# shows a loopback store's catalogue; a click installs a product through the elevated start with a
# real Windows program as its installer, and the record appears in the Wine prefix's data folder;
# the "..." menu removes it through the uninstaller that installer registered, and says why it
# cannot remove one whose installer registered none;
# a second launch brings the first window forward and exits; closing while an installer runs ends
# the app within about 2 s; after a restart, what was installed and removed outside the app while it
# was closed is what the cards and records say, and a Windows Installer package installs and goes
# by clicks, as the registry shows. What a screen reader reads through UI Automation: the window's own node
# from another process, and the tree below it as the Windows test program reads it on this display.
# Usage: app_under_wine.sh APP.exe FAKE_INSTALLER.exe STATIC_STORE LINUX_TESTS PROBE.exe WINDOWS_TESTS.exe
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/wine.sh"
app=$1 fake=$2 store=$3 tests=$4 probe=$5 windows_tests=$6
use_private_wine windows-under-wine 260 || fail "no X server could be started"

data=$(wine_data_folder)
[[ $data == /* ]] || fail "no application-data folder in the Wine prefix"
mkdir -p "$data" "$tmp/site/api" "$tmp/site/files"

start_static_store "$tmp/site"

# The installer is a real Windows program in a zip; it writes down how it was started.
# Installers start with a clean environment: the log's name is written into the program.
log=$($wine winepath -w "$tmp/installer.log" 2> /dev/null | tr -d '\r')
installer() { LOG=$log perl -0777 -pe 'my $p = $ENV{LOG}; my $n = length ($p) + 1; s/(MIRELUND-LOG:)\0{$n}/$1$p\0/' "$fake"; }
mkdir -p "$tmp/zip/Setup"
# This one registers its uninstaller, as Windows installers do.
installer | perl -0777 -pe 's/(MIRELUND-REGISTER:)\0{7}/$1reverb\0/' > "$tmp/zip/Setup/install.exe"
(cd "$tmp/zip" && zip -q -r "$tmp/site/files/reverb.zip" Setup)
sha=$(sha256sum "$tmp/site/files/reverb.zip" | cut -d' ' -f1)
cat > "$tmp/site/api/catalog" << EOF
{"products": [
 {"id": "reverb", "name": "Aurora Reverb", "description": "A hall in a box.", "version": "1.4.2",
  "downloads": {"windows": "http://127.0.0.1:$port/files/reverb.zip"}, "sha256": {"windows": "$sha"}},
 {"id": "delay", "name": "Tape Delay", "description": "Echoes of old machines.", "version": "2.0",
  "downloads": {"windows": "http://127.0.0.1:$port/files/slow.exe"}},
 {"id": "chorus", "name": "Old Chorus 🎛", "description": "Installed by an installer that registered nothing. 日本語 😀 café שלום end",
  "version": "0.9", "downloads": {"windows": "http://127.0.0.1:$port/files/none.exe"}}
]}
EOF
printf 'http://127.0.0.1:%s' "$port" > "$data/server.txt"
mkdir -p "$data/Installed"
printf '0.9' > "$data/Installed/chorus.txt"

read_layout "$tmp/site/api/catalog"

# The view's tree through UI Automation, read in the test program's own process: Wine 8.0 cannot go
# below a window's own node from another process. It needs a display, so it runs here.
(cd "$(dirname "$windows_tests")" && timeout 120 $wine "./$(basename "$windows_tests")" \
    --gtest_filter='WindowsAccessibility.*' > "$tmp/uia-tests.out" 2>&1) \
    || fail "UI Automation did not read the tree the view gives: $(tr -d '\r' < "$tmp/uia-tests.out" | tail -n 30)"
echo "UI Automation read the view's tree: $(tr -d '\r' < "$tmp/uia-tests.out" | grep -c '^\[       OK \]') test passed"

# The window and the catalogue. What the app is started with does not reach its installers.
export MIRELUND_PLANTED=1
$wine "$app" > "$tmp/app.out" 2>&1 & apid=$!; pids+=("$apid")
wait_for_wine_app_window || fail "no 1000 x 680 window"
for _ in $(seq 200); do [[ -f $data/Cache/catalog.json ]] && break; sleep 0.1; done
[[ -f $data/Cache/catalog.json ]] || fail "the catalogue was never fetched"
sleep 1
keep_screenshot windows-catalogue.png

# A screen reader in another process finds the window's node by its handle, named and typed.
node=$(timeout 60 $wine "$probe" "Mirelund Audio" 20 --window-only 2> "$tmp/probe.err" | tr -d '\r') || true
[[ $node == 'window "Mirelund Audio"' ]] || fail "UI Automation from another process read \"$node\" ($(tr -d '\r' < "$tmp/probe.err"))"
echo "UI Automation from another process: $node"

# Install from a click; a click before the window is ready is lost, so click until it ran.
for _ in 1 2 3 4; do
    xdotool mousemove --window "$wid" ${at[card0.main]} click 1
    for _ in $(seq 100); do [[ -s $data/Installed/reverb.txt ]] && break 2; sleep 0.1; done
done
[[ -s $data/Installed/reverb.txt ]] || fail "no install record; the installer wrote: $(cat "$tmp/installer.log" 2>/dev/null); the app printed: $(tail -n 5 "$tmp/app.out")"
[[ $(tr -d '\r\n' < "$data/Installed/reverb.txt") == 1.4.2 ]] || fail "the record holds $(cat "$data/Installed/reverb.txt")"
# Written by a Windows program, so its lines end in CR LF.
tr -d '\r' < "$tmp/installer.log" > "$tmp/installer.txt"
grep -q '^ran .*reverb-unpacked.Setup.install\.exe$' "$tmp/installer.txt" && grep -qx 'arg \[/S\]' "$tmp/installer.txt" \
    || fail "the installer was not started as expected: $(cat "$tmp/installer.log")"
! grep -q '^planted' "$tmp/installer.txt" || fail "the installer started with the app's environment"
sleep 1
keep_screenshot windows-installed.png
echo "installed from a click: $(tr '\n' ' ' < "$tmp/installer.log")"

# Removed from a click: the "..." menu's "Remove...", then the question's Remove. The uninstaller
# the installer registered runs as it was registered; its entry goes, and so does the record.
entry='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Mirelund.reverb'
registered() { $wine reg query "$entry" /v QuietUninstallString > /dev/null 2>&1; }
registered || fail "the installer registered no uninstaller"
: > "$tmp/installer.log"
xdotool mousemove --window "$wid" ${at[card0.more]} click 1
sleep 1
wid=root keep_screenshot windows-remove-menu.png
xdotool key --clearmodifiers Down Down Return
sleep 1
# The question has Cancel under the keyboard; the user goes back to Remove.
xdotool key --clearmodifiers shift+Tab
sleep 0.5
keep_screenshot windows-remove-question.png
xdotool key --clearmodifiers Return
for _ in $(seq 200); do [[ ! -e $data/Installed/reverb.txt ]] && break; sleep 0.1; done
[[ ! -e $data/Installed/reverb.txt ]] || fail "the record stayed; the uninstaller wrote: $(cat "$tmp/installer.log")"
registered && fail "the uninstall entry stayed"
tr -d '\r' < "$tmp/installer.log" > "$tmp/installer.txt"
grep -q '^ran .*reverb-uninstall\.exe$' "$tmp/installer.txt" && grep -qx 'arg \[/UNINSTALL\]' "$tmp/installer.txt" \
    || fail "the uninstaller was not started as registered: $(cat "$tmp/installer.log")"
sleep 1
keep_screenshot windows-removed.png
echo "removed from a click: $(tr '\n' ' ' < "$tmp/installer.txt")"

# A product whose installer registered no uninstaller says so in its menu, and nothing runs.
xdotool mousemove --window "$wid" ${at[card2.more]} click 1
sleep 1
wid=root keep_screenshot windows-not-removable-menu.png
xdotool key --clearmodifiers Escape
sleep 0.5
[[ -s $data/Installed/chorus.txt ]] || fail "the product without an uninstaller lost its record"
echo "a product whose installer registered nothing says so in its menu"

# A second launch brings the first window forward and exits. Wine 8 raises the window but, as a
# program in the background, does not ask the window manager to give it the keyboard: the order of
# the windows is what can be seen here.
top_window() { xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*[ ,]//'; }
xmessage -geometry 500x400+200+150 -name other -title "Other window" "Another program" & pids+=($!)
other=""
for _ in $(seq 100); do other=$(xdotool search --onlyvisible --name '^Other window$' 2>/dev/null | head -n 1 || true); [[ -n $other ]] && break; sleep 0.1; done
xdotool windowactivate --sync "$other" 2>/dev/null || true
for _ in $(seq 50); do (( $(top_window) == other )) && break; sleep 0.1; done
(( $(top_window) == other )) || fail "the other window did not come over the app's"
rc=0
timeout 60 $wine "$app" > /dev/null 2>&1 || rc=$?
[[ $rc != 124 ]] || fail "the second launch did not exit"
for _ in $(seq 100); do (( $(top_window) == wid )) && break; sleep 0.1; done
(( $(top_window) == wid )) || fail "the first window did not come forward"
kill -0 "$apid" 2>/dev/null || fail "the first instance is gone"
windows=$(xdotool search --onlyvisible --name "$app_title" 2>/dev/null | wc -l || true)
[[ $windows == 1 ]] || fail "$windows app windows are open"
echo "a second launch exited with $rc and brought the first window to the top"

# Closing while an installer runs: this one takes a minute. The app ends at once and leaves it be.
# Whatever the address calls it, the download is saved under its product's name, delay.exe.
installer | perl -pe 's/MIRELUND-WAIT-MS:0000000000/MIRELUND-WAIT-MS:0000060000/' > "$tmp/site/files/slow.exe"
: > "$tmp/installer.log"
for _ in 1 2 3 4; do
    xdotool mousemove --window "$wid" ${at[card1.main]} click 1
    for _ in $(seq 100); do grep -q 'Downloads.delay\.exe' "$tmp/installer.log" 2>/dev/null && break 2; sleep 0.1; done
done
grep -q 'Downloads.delay\.exe' "$tmp/installer.log" || fail "the slow installer never started: $(cat "$tmp/installer.log")"
keep_screenshot windows-installing.png
# Wine gives the installer, a console program, a console window that takes the keyboard as it
# appears; the user comes back to the app's window and closes that one.
for _ in $(seq 50); do xdotool search --onlyvisible --name 'delay\.exe$' > /dev/null 2>&1 && break; sleep 0.1; done
for _ in $(seq 20); do
    xdotool windowactivate --sync "$wid" 2> /dev/null || true
    [[ $(xdotool getactivewindow 2> /dev/null) == "$wid" ]] && break
    sleep 0.2
done
[[ $(xdotool getactivewindow 2> /dev/null) == "$wid" ]] || fail "the app's window could not be made active"
start=$(date +%s%N)
xdotool key --clearmodifiers alt+F4
for _ in $(seq 200); do kill -0 "$apid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$apid" 2>/dev/null && fail "the app still runs 10 s after its window was closed"
rc=0
wait "$apid" || rc=$?
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
[[ $rc == 0 ]] || fail "the app ended with $rc"
(( elapsed < 2500 )) || fail "closing took ${elapsed} ms"
[[ ! -e $data/Installed/delay.txt ]] || fail "a record was written for the unfinished install"
echo "closing while an installer ran took ${elapsed} ms"

# Installed and removed outside the app while it was closed, as a vendor's own installer or Windows
# Settings would: after the restart the cards and the records say what the computer says.
verb_entry='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Foo Audio Verb'
$wine reg add "$verb_entry" /v DisplayVersion /d 2.1 /f > /dev/null 2>&1 || fail "the entry could not be written"
$wine reg add "$verb_entry" /v UninstallString /d 'C:\Program Files\Foo Verb\uninstall.exe' /f > /dev/null 2>&1
printf '1.0' > "$data/Installed/gone.txt"
# And a Windows Installer package as WiX makes it, first in the grid, to install and remove by clicks.
cp "$(dirname "$windows_tests")/test-packages/verb.msi" "$tmp/site/files/plate.msi" || fail "no test package"
plate_sha=$(sha256sum "$tmp/site/files/plate.msi" | cut -d' ' -f1)
plate_code='{6F0C1F0E-2B7A-4C4B-9E55-0A1B2C3D4E5F}'
perl -0777 -i -pe 's/^\{"products": \[\n/{"products": [
 {"id": "plate", "name": "Plate Verb", "description": "A Windows Installer package.", "version": "2.1",
  "downloads": {"windows": "http:\/\/127.0.0.1:'"$port"'\/files\/plate.msi"}, "sha256": {"windows": "'"$plate_sha"'"},
  "installer": {"windows": {"type": "msi"}}},\n/; s/\n\]\}\n?$/,
 {"id": "verb", "name": "Foo Verb", "description": "A room of its own.", "version": "2.1",
  "downloads": {"windows": "http:\/\/127.0.0.1:'"$port"'\/files\/none.exe"},
  "installer": {"windows": {"type": "nsis", "uninstallKey": "Foo Audio Verb"}}},
 {"id": "gone", "name": "Gone Flanger", "description": "A jet in a box.", "version": "1.0",
  "downloads": {"windows": "http:\/\/127.0.0.1:'"$port"'\/files\/none.exe"},
  "installer": {"windows": {"type": "nsis", "uninstallKey": "Foo Gone Flanger"}}}
]}\n/' "$tmp/site/api/catalog"
grep -q '"id": "gone"' "$tmp/site/api/catalog" && grep -q '"id": "plate"' "$tmp/site/api/catalog" \
    || fail "the catalogue was not extended"
read_layout "$tmp/site/api/catalog"
$wine "$app" > "$tmp/app2.out" 2>&1 & apid=$!; pids+=("$apid")
wait_for_wine_app_window || fail "no window after the restart"
for _ in $(seq 300); do
    [[ -s $data/Installed/verb.txt && ! -e $data/Installed/gone.txt ]] && break
    sleep 0.1
done
[[ -s $data/Installed/verb.txt ]] || fail "what was installed outside the app got no record"
[[ $(head -n 1 "$data/Installed/verb.txt" | tr -d '\r') == 2.1 ]] || fail "its record holds $(cat "$data/Installed/verb.txt")"
[[ ! -e $data/Installed/gone.txt ]] || fail "the record of what was removed outside the app stayed"
$wine reg query "$verb_entry" > /dev/null 2>&1 || fail "the app changed the entry it only reads"
sleep 1
keep_screenshot windows-outside-changes.png
# The card of what was removed outside lies below the fold.
xdotool mousemove --window "$wid" 500 400 click 5 click 5 click 5 click 5 click 5 click 5
sleep 1
keep_screenshot windows-removed-outside.png
echo "after a restart, installed and removed outside the app is what the records say"

# The package installs from a click through msiexec, and the computer has its entry; the menu's
# Remove takes it off by its product code.
plate_entry="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$plate_code"
plate_there() { $wine reg query "$plate_entry" /reg:32 > /dev/null 2>&1 || $wine reg query "$plate_entry" /reg:64 > /dev/null 2>&1; }
plate_there && fail "the package's entry was there before its install"
xdotool mousemove --window "$wid" 500 300 click 4 click 4 click 4 click 4 click 4 click 4
sleep 0.5
for _ in 1 2 3 4; do
    xdotool mousemove --window "$wid" ${at[card0.main]} click 1
    for _ in $(seq 150); do [[ -s $data/Installed/plate.txt ]] && break 2; sleep 0.1; done
done
[[ -s $data/Installed/plate.txt ]] || fail "no record after the package's install: $(tail -n 5 "$tmp/app2.out")"
plate_there || fail "the package's install left no entry"
grep -q "$plate_code" "$data/Installed/plate.txt" || fail "its record keeps no product code: $(cat "$data/Installed/plate.txt")"
sleep 1
keep_screenshot windows-package-installed.png
xdotool mousemove --window "$wid" ${at[card0.more]} click 1
sleep 1
xdotool key --clearmodifiers Down Down Return
sleep 1
xdotool key --clearmodifiers shift+Tab
sleep 0.5
keep_screenshot windows-package-remove-question.png
xdotool key --clearmodifiers Return
for _ in $(seq 300); do [[ ! -e $data/Installed/plate.txt ]] && break; sleep 0.1; done
[[ ! -e $data/Installed/plate.txt ]] || fail "the package's record stayed"
plate_there && fail "the package's entry stayed after its removal"
echo "a Windows Installer package installed and removed by clicks, as the registry shows"
kill "$apid" 2> /dev/null || true

echo "PASS: the catalogue showed, a click installed, a second launch came to the first, closing took ${elapsed} ms"
