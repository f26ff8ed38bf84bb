#!/usr/bin/env bash
# Every menu opens on a tap, a pointer that arrives with its click, after the window sat idle and
# after the last menu was closed: the real app against a devstore of the demo content, on a private
# X server with a window manager that raises a window on a click (openbox), as desktops do.
# Screenshots go to $TEST_ARTIFACTS/menus-on-a-tap.
# Usage: app_menus_open_on_a_tap.sh APP DEVSTORE TEST-BINARY DEMO-CONTENT
source "$(dirname "$0")/lib.sh"
app=$1 devstore=$2 tests=$3 content=$4
begin_test menus-on-a-tap
start_demo_store

start_private_display 360 || fail "no X server could be started"
read_layout "$content/catalog.json"

"$app" > "$tmp/app.out" 2>&1 & pids+=($!)
waitFor "the app's window" find_app_window
waitFor "the catalogue" test -f "$data/Cache/catalog.json"
sleep 1

# A menu is a window of its own on top of the others.
top_windows() { xwininfo -root -children | grep -c '^ *0x'; }
xdotool mousemove 1500 950
sleep 1
alone=$(top_windows)

for target in sort card0.more; do
    read -r x y <<< "${at[$target]}"
    for try in 1 2 3 4; do
        # Idle long enough for the window to have let its back buffer go, the pointer away.
        xdotool mousemove 1500 950
        sleep 4
        xdotool mousemove --window "$wid" "$x" "$y" click 1
        sleep 0.8
        if (($(top_windows) != alone + 1)); then
            import -window root "$shots/$target-$try.png"
            fail "tap $try on $target after 4 s idle opened no menu"
        fi
        (( try == 1 )) && import -window root "$shots/$target-open.png"
        xdotool key Escape
        waitFor "the menu to close" test "$(top_windows)" -eq "$alone"
    done
done
echo "PASS: every tap after the window sat idle opened its menu (Sort, a card's ...)"
