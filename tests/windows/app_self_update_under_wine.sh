#!/usr/bin/env bash
# The Windows app's installer and self-update under Wine, driven from outside: the setup installs
# silently into Program Files with a Start-menu entry and an uninstaller; the installed app, offered
# a newer version by a loopback store, downloads and starts its setup and quits; the setup replaces
# the program and starts the new one; the uninstaller takes it all away again silently.
# Usage: app_self_update_under_wine.sh SETUP.exe NEXT_SETUP.exe NEXT_APP.exe STATIC_STORE
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/wine.sh"
setup=$1 next_setup=$2 next_app=$3 store=$4
use_private_wine windows-self-update-under-wine 290 || fail "no X server could be started"

# A silent install.
cp "$setup" "$tmp/setup.exe"
timeout 120 $wine "$tmp/setup.exe" /S > /dev/null 2>&1 || true # what it left is checked below
program_dir="$WINEPREFIX/drive_c/Program Files/Mirelund Audio"
program="$program_dir/Mirelund Audio.exe"
for _ in $(seq 100); do [[ -f $program_dir/Uninstall.exe ]] && break; sleep 0.1; done
[[ -f $program && -f $program_dir/Uninstall.exe ]] || fail "the silent setup installed no program or no uninstaller"
shortcut=$(find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/Mirelund Audio.lnk' | head -n 1)
[[ -n $shortcut ]] || fail "no Start-menu entry"
echo "installed silently: $(ls "$program_dir" | tr '\n' ' ')and a Start-menu entry"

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

# The setup asks where to install; Return takes the place it offers.
setup_window=""
for _ in $(seq 300); do setup_window=$(xdotool search --onlyvisible --name 'Mirelund Audio .* Setup' 2>/dev/null | head -n 1 || true); [[ -n $setup_window ]] && break; sleep 0.1; done
[[ -n $setup_window ]] || fail "the setup showed no window"
sleep 1
xdotool windowactivate --sync "$setup_window" key --clearmodifiers Return

# The setup ends by starting the new app.
wid=""
wait_for_wine_app_window || fail "the new app did not start"
cmp -s "$program" "$next_app" || fail "the installed program is not the new one"
for _ in $(seq 100); do [[ -z $(xdotool search --onlyvisible --name 'Mirelund Audio .* Setup' 2>/dev/null) ]] && break; sleep 0.1; done
sleep 1
keep_screenshot windows-app-updated.png
echo "the setup replaced the program and started the new app"

xdotool windowactivate --sync "$wid" key --clearmodifiers alt+F4
for _ in $(seq 100); do [[ -z $(xdotool search --onlyvisible --name "$app_title" 2>/dev/null) ]] && break; sleep 0.1; done

# A silent removal.
timeout 120 $wine "$program_dir/Uninstall.exe" /S > /dev/null 2>&1 || true # what it left is checked below
for _ in $(seq 100); do [[ ! -e $program_dir ]] && break; sleep 0.1; done
[[ ! -e $program_dir ]] || fail "the uninstaller left $(ls "$program_dir")"
[[ ! -e $shortcut ]] || fail "the uninstaller left the Start-menu entry"
echo "PASS: installed silently, updated itself to $next_version from the banner, removed silently"
