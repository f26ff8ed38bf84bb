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

# The menu's window: the viewable top window that is neither the app's nor the desktop's.
menu_box() {
    local w
    for w in $(xwininfo -root -children | awk '/^ *0x/ {print $1}'); do
        xwininfo -id "$w" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
            /Width:/ {w=$2} /Height:/ {h=$2} /IsViewable/ {v=1}
            END {if (v && w > 40 && w < 1000 && h > 20) print x, y, w, h}'
    done | head -n 1
}
# Two menus in the grid's window, and the one in the details (whose "..." lies where the back
# button's row is); the first tap on each comes after ten seconds alone.
for target in sort card0.more details.more; do
    if [[ $target == details.more ]]; then
        read -r x y <<< "${at[card0]}"
        xdotool mousemove --window "$wid" "$x" "$y" click 1
        sleep 1
    fi
    read -r x y <<< "${at[$target]}"
    for try in 1 2 3 4 5; do
        # Idle long enough for the window to have let its back buffer go, the pointer away.
        xdotool mousemove 1500 950
        sleep $((try == 1 ? 10 : 4))
        xdotool mousemove --window "$wid" "$x" "$y" click 1
        # A busy machine may take a moment to map the menu's window; a menu that never opens does not.
        for _ in $(seq 30); do (($(top_windows) == alone + 1)) && break; sleep 0.1; done
        if (($(top_windows) != alone + 1)); then
            import -window root "$shots/$target-$try.png"
            fail "tap $try on $target after the window sat idle opened no menu"
        fi
        (( try == 1 )) && import -window root "$shots/$target-open.png"
        if (( try == 5 )); then
            # An item chosen by a tap: the menu is gone at once, the pointer still on it.
            read -r mx my mw mh <<< "$(menu_box)"
            [[ -n ${mh:-} ]] || fail "the menu of $target has no window to tap in"
            xdotool mousemove "$((mx + mw / 2))" "$((my + mh - 14))" click 1
            for _ in $(seq 30); do (($(top_windows) == alone)) && break; sleep 0.1; done
            if (($(top_windows) != alone)); then
                import -window root "$shots/$target-chosen.png"
                fail "the menu of $target stayed after its last item was tapped"
            fi
            # A sheet the item opened, if any, opens after the menu's window went, and the keyboard
            # comes back to the app's window once the window manager gave it back: Escape waits
            # for both.
            sleep 1
            for _ in $(seq 30); do [[ $(xdotool getwindowfocus) == "$wid" ]] && break; sleep 0.1; done
            xdotool key Escape
            sleep 0.5
        else
            xdotool key Escape
            waitFor "the menu to close" test "$(top_windows)" -eq "$alone"
        fi
    done
done
echo "PASS: every tap after the window sat idle opened its menu (Sort, a card's ..., the details' ...), and a tapped item closed it at once"
