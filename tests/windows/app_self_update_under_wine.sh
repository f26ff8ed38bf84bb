#!/usr/bin/env bash
# The Windows app's setup and self-update under Wine, driven from outside: the setup installs
# silently into a folder of the user's choice with a Start-menu entry, an uninstaller and a full
# uninstall entry; the installed app, offered a newer version by a loopback store, downloads and
# starts its setup and quits; the setup (welcome, progress, finish with "Run Mirelund Audio")
# replaces the program where it is and starts the new one; while the app runs, neither a setup nor
# the uninstaller changes anything and both say so (silently by exit code 2); once it has closed,
# the uninstaller takes the program away silently and leaves the user's data.
# Usage: app_self_update_under_wine.sh SETUP.exe NEXT_SETUP.exe NEXT_APP.exe STATIC_STORE
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/wine.sh"
setup=$1 next_setup=$2 next_app=$3 store=$4
use_private_wine windows-self-update-under-wine 290 || fail "no X server could be started"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\MirelundAudio'

# Prints the uninstall entry's value NAME.
entry() { $wine reg query "$key" /v "$1" 2> /dev/null | tr -d '\r' | awk -v n="$1" '$1 == n { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'; }
# Whether the installed program runs: Wine shows a program started from Windows by its Windows path.
app_runs() { pgrep -f '^"?C:\\Apps\\Mirelund\\Mirelund Audio\.exe' > /dev/null; }
# The visible setup or uninstaller window, by its title's end.
wizard_window() { xdotool search --onlyvisible --name "Mirelund Audio .* $1" 2> /dev/null | head -n 1 || true; }

# A silent install into a folder of the user's choice.
cp "$setup" "$tmp/setup.exe"
timeout 120 $wine "$tmp/setup.exe" /S '/D=C:\Apps\Mirelund' > /dev/null 2>&1 || true # checked below
program_dir="$WINEPREFIX/drive_c/Apps/Mirelund"
program="$program_dir/Mirelund Audio.exe"
for _ in $(seq 100); do [[ -f $program_dir/Uninstall.exe ]] && break; sleep 0.1; done
[[ -f $program && -f $program_dir/Uninstall.exe ]] || fail "the silent setup installed no program or no uninstaller"
shortcut=$(find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/Mirelund Audio.lnk' | head -n 1)
[[ -n $shortcut ]] || fail "no Start-menu entry"
[[ $(entry InstallLocation) == 'C:\Apps\Mirelund' ]] || fail "the uninstall entry points at '$(entry InstallLocation)'"
size=$(($(entry EstimatedSize)))
(( size > 1024 )) || fail "the uninstall entry's size is '$size'"
[[ $(entry URLInfoAbout) == https://* && $(entry HelpLink) == https://* ]] || fail "the uninstall entry has no links"
[[ $(entry DisplayIcon) == *'Mirelund Audio.exe' ]] || fail "the uninstall entry has no icon"
echo "installed silently into C:\\Apps: $(ls "$program_dir" | tr '\n' ' ')a Start-menu entry, an entry of $size kB"

# A store that offers the next version.
data=$(wine_data_folder)
mkdir -p "$data" "$tmp/site/api" "$tmp/site/files"
start_static_store "$tmp/site"
name=$(basename "$next_setup")
next_version=${name#MirelundAudio-}
next_version=${next_version%-setup.exe}
cp "$next_setup" "$tmp/site/files/$name"
printf '{"products": [], "app": {"version": "%s", "download": "http://127.0.0.1:%s/files/%s", "sha256": "%s"}}' \
    "$next_version" "$port" "$name" "$(sha256sum "$next_setup" | cut -d' ' -f1)" > "$tmp/site/api/catalog"
printf 'http://127.0.0.1:%s' "$port" > "$data/server.txt"

$wine "$program" > /dev/null 2>&1 & apid=$!; pids+=("$apid")
wait_for_wine_app_window || fail "the installed app showed no 1000 x 680 window"
for _ in $(seq 200); do [[ -f $data/Cache/catalog.json ]] && break; sleep 0.1; done
sleep 1
keep_screenshot windows-app-update-offered.png

# The banner's button, under the header's two rows; clicked until the app has quit.
for _ in 1 2 3 4; do
    xdotool mousemove --window "$wid" 881 148 click 1
    for _ in $(seq 100); do kill -0 "$apid" 2>/dev/null || break 2; sleep 0.1; done
done
kill -0 "$apid" 2>/dev/null && { keep_screenshot windows-app-update-stuck.png; fail "the app still runs"; }
echo "the app quit after starting the setup of $next_version"

# The setup welcomes; Return goes on. It asks for no folder (the installed copy's is kept), and
# ends on a page whose "Run Mirelund Audio" is ticked; Return finishes and starts the new app.
setup_window=""
for _ in $(seq 300); do setup_window=$(wizard_window Setup); [[ -n $setup_window ]] && break; sleep 0.1; done
[[ -n $setup_window ]] || fail "the setup showed no window"
sleep 1
wid=$setup_window keep_screenshot windows-setup-welcome.png
xdotool windowactivate --sync "$setup_window" key --clearmodifiers Return
for _ in $(seq 300); do cmp -s "$program" "$next_app" && break; sleep 0.1; done
cmp -s "$program" "$next_app" || fail "the setup did not replace the program in C:\\Apps"
sleep 2
wid=$setup_window keep_screenshot windows-setup-finish.png
xdotool windowactivate --sync "$setup_window" key --clearmodifiers Return
wid=""
wait_for_wine_app_window || fail "the new app did not start"
app_runs || fail "the new app runs, but not from C:\\Apps\\Mirelund: $(ps -eo args | grep -F 'Mirelund Audio.exe' | grep -v '^bash')"
[[ ! -e "$WINEPREFIX/drive_c/Program Files/Mirelund Audio" ]] || fail "the update installed a second copy into Program Files"
[[ $(entry DisplayVersion) == "$next_version" && $(entry InstallLocation) == 'C:\Apps\Mirelund' ]] ||
    fail "after the update the uninstall entry says $(entry DisplayVersion) in $(entry InstallLocation)"
for _ in $(seq 100); do [[ -z $(wizard_window Setup) ]] && break; sleep 0.1; done
sleep 1
keep_screenshot windows-app-updated.png
echo "the setup replaced the program where it was and started the new app"

# While the app runs: a silent setup and a silent uninstaller wait, then end with 2 and change
# nothing ("_?=" runs the uninstaller in place, so that its exit code is its own).
code=0
timeout 120 $wine "$tmp/setup.exe" /S > /dev/null 2>&1 || code=$?
(( code == 2 )) || fail "a silent setup while the app runs ended with $code"
cmp -s "$program" "$next_app" && [[ $(entry DisplayVersion) == "$next_version" ]] ||
    fail "a silent setup while the app runs changed the program or its entry"
code=0
timeout 120 $wine "$program_dir/Uninstall.exe" /S '_?=C:\Apps\Mirelund' > /dev/null 2>&1 || code=$?
(( code == 2 )) || fail "a silent uninstaller while the app runs ended with $code"
[[ -f $program && -f $program_dir/Uninstall.exe && -e $shortcut && -n $(entry DisplayVersion) ]] ||
    fail "a silent uninstaller while the app runs removed something"
echo "while the app ran, the silent setup and uninstaller ended with 2 and changed nothing"

# Interactively, the setup says so and Cancel leaves all as it was.
$wine "$tmp/setup.exe" > /dev/null 2>&1 & spid=$!; pids+=("$spid")
setup_window=""
for _ in $(seq 300); do setup_window=$(wizard_window Setup); [[ -n $setup_window ]] && break; sleep 0.1; done
[[ -n $setup_window ]] || fail "the setup showed no window"
sleep 1
xdotool windowactivate --sync "$setup_window" key --clearmodifiers Return
question=""
for _ in $(seq 300); do question=$(xdotool search --onlyvisible --name '^Mirelund Audio .* Setup$' 2> /dev/null | grep -vx "$setup_window" | head -n 1 || true); [[ -n $question ]] && break; sleep 0.1; done
[[ -n $question ]] || fail "the setup did not say that the app runs"
sleep 1
wid=$question keep_screenshot windows-setup-app-running.png
xdotool windowactivate --sync "$question" key --clearmodifiers Escape
for _ in $(seq 100); do kill -0 "$spid" 2> /dev/null || break; sleep 0.1; done
kill -0 "$spid" 2> /dev/null && fail "the setup still runs after Cancel"
code=0
wait "$spid" || code=$?
(( code == 2 )) || fail "the setup cancelled while the app runs ended with $code"
cmp -s "$program" "$next_app" || fail "the cancelled setup changed the program"
echo "interactively, the setup said the app runs and Cancel changed nothing"

# Closed, the app can be removed; the user's data stays unless they chose otherwise.
xdotool windowactivate --sync "$wid" key --clearmodifiers alt+F4
for _ in $(seq 200); do app_runs || break; sleep 0.1; done
app_runs && fail "the app did not close"
timeout 120 $wine "$program_dir/Uninstall.exe" /S > /dev/null 2>&1 || true # what it left is checked below
# The uninstaller goes on from a copy of itself after the one started has ended: its folder goes
# first, then the Start-menu entry and the uninstall entry.
for _ in $(seq 100); do [[ ! -e $program_dir && ! -e $shortcut && -z $(entry DisplayName) ]] && break; sleep 0.1; done
[[ ! -e $program_dir ]] || fail "the uninstaller left $(ls "$program_dir")"
[[ ! -e $shortcut ]] || fail "the uninstaller left the Start-menu entry"
[[ -z $(entry DisplayName) ]] || fail "the uninstaller left the uninstall entry"
[[ -f $data/server.txt ]] || fail "the silent uninstaller removed the user's data"
echo "removed silently; the user's data stayed"

# Asked, the uninstaller removes the user's data too: its second choice, unticked until chosen.
timeout 120 $wine "$tmp/setup.exe" /S > /dev/null 2>&1 || fail "the silent setup failed"
program_dir="$WINEPREFIX/drive_c/Program Files/Mirelund Audio"
$wine "$program_dir/Uninstall.exe" > /dev/null 2>&1 &
uninstaller=""
for _ in $(seq 300); do uninstaller=$(wizard_window Uninstall); [[ -n $uninstaller ]] && break; sleep 0.1; done
[[ -n $uninstaller ]] || fail "the uninstaller showed no window"
sleep 1
xdotool windowactivate --sync "$uninstaller" key --clearmodifiers Return
sleep 1.5
xdotool windowactivate --sync "$uninstaller" key --clearmodifiers Down space
sleep 0.5
wid=$uninstaller keep_screenshot windows-uninstall-data-chosen.png
[[ -f $data/server.txt ]] || fail "the uninstaller removed the user's data before it was asked to"
xdotool windowactivate --sync "$uninstaller" key --clearmodifiers Return
for _ in $(seq 200); do [[ ! -e $data && ! -e $program_dir ]] && break; sleep 0.1; done
[[ ! -e $program_dir ]] || fail "the uninstaller left $(ls "$program_dir")"
[[ ! -e $data ]] || fail "the uninstaller left the user's data it was asked to remove"
echo "PASS: installed silently, updated itself to $next_version in place, refused to change a running app, removed silently leaving the user's data, removed it when asked"
