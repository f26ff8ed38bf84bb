#!/usr/bin/env bash
# End to end, as a person would: the real app and a real devstore with the demo content, on a
# private X server with a window manager. Installs a plug-in, creates a Mirelund ID, logs out and
# updates the app, with the store's catalogue signed, and sees a catalogue that is not signed refused
# with the list and the cache kept. Screenshots of each state go to $TEST_ARTIFACTS/e2e.
# Usage: e2e_demo.sh APP DEVSTORE TEST-BINARY DEMO-CONTENT
source "$(dirname "$0")/lib.sh"
app=$1 devstore=$2 tests=$3 content=$4
begin_test e2e
start_demo_store

start_private_display 120 || fail "no X server could be started"

# Where to click, from the app's own layout of this catalogue at 1000 x 680.
read_layout "$content/catalog.json"
click() { xdotool mousemove --window "$wid" ${at[$1]} click 1; }
pixel() { import -window "$wid" "$tmp/now.png" && convert "$tmp/now.png" -format "%[pixel:p{$1,$2}]" info:; }
shot() { sleep 0.3; import -window "$wid" "$shots/$1.png"; }
# The account button's face (its label) as a small image, to tell one label from another.
accountFace() {
    read -r ax ay <<< "${at[account]}"
    xdotool mousemove --window "$wid" 500 660 && sleep 0.3 # no hover highlight on the button
    import -window "$wid" "$tmp/now.png" && convert "$tmp/now.png" -crop "160x24+$((ax - 80))+$((ay - 12))" "$tmp/$1.png"
}
differs() { [[ $(compare -metric AE "$tmp/$1.png" "$tmp/$2.png" null: 2>&1) != 0 ]]; }

# The demo runs its own copy of the app, which its app update replaces.
mkdir -p "$demo/app" && cp "$app" "$demo/app/Mirelund Audio"
"$demo/app/Mirelund Audio" & apid=$!; pids+=("$apid")
waitFor "the app's window" find_app_window
waitFor "the catalogue" test -f "$data/Cache/catalog.json"
sleep 1
shot 01-catalogue

# Install: the first card's main button, an orange "Install" until the record exists.
read -r ix iy <<< "${at[card0.main]}"
ix=$((ix - 45)) # inside the button, clear of its label
[[ $(pixel "$ix" "$iy") == "srgb(255,90,31)" ]] || fail "the first card's Install button is not the primary colour"
click card0.main
waitFor "the install record" test -f "$data/Installed/aurora.txt"
[[ $(cat "$data/Installed/aurora.txt") == "1.4.2" ]] || fail "the record holds '$(cat "$data/Installed/aurora.txt")'"
[[ -f "$demo/plug-ins/Aurora Reverb.lv2/manifest.ttl" ]] || fail "the demo installer left no bundle"
grep -q -- "--silent" "$demo/plug-ins/install.log" || fail "the installer did not get --silent"
installedLook() { [[ $(pixel "$ix" "$iy") != "srgb(255,90,31)" ]]; }
waitFor "the card to show Installed" installedLook
[[ -z $(ls -A "$data/Downloads") ]] || fail "downloads were left behind"
# The status line reports success, not an error: no red in it.
statusColours() { convert "$tmp/now.png" -crop 700x44+0+636 -format %c histogram:info:-; }
grep -qi 'FF4D4D' <<< "$(statusColours)" && fail "the status line is red"
shot 02-installed

# Create a Mirelund ID.
accountFace signed-out
click account
sleep 0.5
click form.email && xdotool type --delay 20 "demo@example.com"
click form.password && xdotool type --delay 20 "demo-password"
shot 03-sign-in-form
click form.create
waitFor "account.json" test -f "$data/account.json"
grep -q '"email": "demo@example.com"' "$data/account.json" || fail "account.json: $(cat "$data/account.json")"
[[ $(stat -c %a "$data/account.json") == 600 ]] || fail "account.json is readable by others"
sleep 0.5
accountFace signed-in
differs signed-out signed-in || fail "the account button still shows the sign-in label"
shot 04-signed-in

# Log out from the account menu, by a tap on its item; the menu is gone at once, the pointer still
# where it tapped.
top_windows() { xwininfo -root -children | grep -c '^ *0x'; }
alone=$(top_windows)
click account
sleep 0.5
import -window root "$shots/05-account-menu.png" # the menu is a window of its own
(($(top_windows) == alone + 1)) || fail "the account menu did not open"
read -r mx my mw mh <<< "$(for w in $(xwininfo -root -children | awk '/^ *0x/ {print $1}'); do
    xwininfo -id "$w" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
        /Width:/ {w=$2} /Height:/ {h=$2} /IsViewable/ {v=1}
        END {if (v && w > 40 && w < 900 && h > 20) print x, y, w, h}'
done | head -n 1)"
[[ -n ${mh:-} ]] || fail "the account menu has no window to tap in"
xdotool mousemove "$((mx + mw / 2))" "$((my + mh - 14))" click 1 # "Log out", its last item
waitFor "account.json to go" test ! -e "$data/account.json"
sleep 0.3
(($(top_windows) == alone)) || { import -window root "$shots/05b-menu-stayed.png"; fail "the account menu stayed after Log out"; }
sleep 0.5
accountFace logged-out
differs signed-out logged-out && fail "the account button does not show the sign-in label again"
shot 06-logged-out

# The store starts sending its catalogue unsigned: Refresh says so in red, and the list and the
# cache stay as they were.
kill "$store"; wait "$store" 2>/dev/null || true
"$devstore" --content "$content" --data "$demo/store-data" --port "${address##*:}" --unsigned > "$tmp/address" & pids+=($!)
waitFor "the unsigned store to start" test -s "$tmp/address"
cache=$(sha256sum < "$data/Cache/catalog.json")
click refresh
statusRed() { import -window "$wid" "$tmp/now.png" && grep -qi 'FF4D4D' <<< "$(statusColours)"; }
waitFor "the refusal in the status line" statusRed
[[ $(sha256sum < "$data/Cache/catalog.json") == "$cache" ]] || fail "the unsigned catalogue replaced the cache"
installedLook || fail "the list changed"
shot 07-unsigned-refused

# Update the app: the demo app installer puts the next version in the demo's place, leaves its
# mark and the app ends; started again, it is the new version and offers no update.
banner=$(pixel 12 147)
click update
for _ in $(seq 200); do kill -0 "$apid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$apid" 2>/dev/null && fail "the app is still running after the update"
waitFor "the app installer's mark" test -f "$demo/app-update-installed.txt"
cmp -s "$app" "$demo/app/Mirelund Audio" && fail "the app update left the old app in place"
"$demo/app/Mirelund Audio" & apid=$!; pids+=("$apid")
wid=""
waitFor "the updated app's window" find_app_window
sleep 2
[[ $(pixel 12 147) != "$banner" ]] || fail "the updated app still offers an update"
shot 08-updated-app
echo "PASS: installed, signed up, logged out and updated the app"
