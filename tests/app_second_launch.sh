#!/usr/bin/env bash
# Starts the real app on a private X server with a window manager, gives the focus to another
# window, launches the app again, and checks that one instance remains and that its window has the
# keyboard focus again. Needs Xvfb, openbox, xdotool and xmessage.
source "$(dirname "$0")/lib.sh"
app=$1
begin_test second-launch

start_private_display 150 || fail "no X server could be started"

"$app" & first=$!; pids+=("$first")
wait_for_app_window || fail "the app's window did not appear"

xmessage -name other -title "Other window" "Another program" & pids+=($!)
other=""
for _ in $(seq 100); do other=$(xdotool search --onlyvisible --name '^Other window$' 2>/dev/null | head -n 1 || true); [[ -n $other ]] && break; sleep 0.1; done
[[ -n $other ]] || fail "the other window did not appear"
xdotool windowactivate --sync "$other" 2>/dev/null || true
for _ in $(seq 50); do [[ $(xdotool getactivewindow 2>/dev/null) == "$other" ]] && break; sleep 0.1; done
[[ $(xdotool getactivewindow 2>/dev/null) == "$other" ]] || fail "could not focus the other window"

rc=0
timeout 20 "$app" || rc=$?
[[ $rc != 124 ]] || fail "the second launch did not exit"

for _ in $(seq 100); do [[ $(xdotool getactivewindow 2>/dev/null) == "$wid" ]] && break; sleep 0.1; done
active=$(xdotool getactivewindow 2>/dev/null || true)
focus=$(xdotool getwindowfocus 2>/dev/null || true)
kill -0 "$first" 2>/dev/null || fail "the first instance is gone"
count=$(pgrep -c -f -x "$app" || true)
[[ $count == 1 ]] || fail "$count instances are running"
[[ $active == "$wid" ]] || fail "the active window is $active, not the app's $wid"
import -window root "$shots/focus-back.png"
echo "one instance; its window ($wid) is active again, keyboard focus on $focus"

# The window's size and place are remembered from one start to the next.
xdotool windowsize --sync "$wid" 1100 720
xdotool windowactivate --sync "$wid" key --clearmodifiers alt+F4
for _ in $(seq 100); do kill -0 "$first" 2>/dev/null || break; sleep 0.05; done
kill -0 "$first" 2>/dev/null && fail "the app did not close"
[[ -s "$XDG_CONFIG_HOME/Mirelund Audio/window.txt" ]] || fail "no window state was kept"
"$app" & pids+=($!)
size=""
for _ in $(seq 100); do
    w=$(xdotool search --onlyvisible --name "$app_title" 2>/dev/null | head -n 1 || true)
    [[ -n $w ]] && { eval "$(xdotool getwindowgeometry --shell "$w")"; size="${WIDTH}x${HEIGHT}"; [[ $size == 1100x720 ]] && break; }
    sleep 0.1
done
[[ $size == 1100x720 ]] || fail "the window came back at $size, not 1100x720"
echo "PASS: one instance; its window came to the front; its size was kept ($size)"
