#!/usr/bin/env bash
# Starts the real app on a private X server with a window manager, gives the focus to another
# window, launches the app again, and checks that one instance remains and that its window has the
# keyboard focus again. Needs Xvfb, openbox, xdotool and xmessage.
set -u
source "$(dirname "$0")/lib.sh"
app=$1
use_private_home

start_private_display 150 || { echo "FAIL: no X server could be started"; exit 1; }

"$app" & first=$!; pids+=("$first")
wait_for_app_window || { echo "FAIL: the app's window did not appear"; exit 1; }

xmessage -name other -title "Other window" "Another program" & pids+=($!)
other=""
for _ in $(seq 100); do other=$(xdotool search --onlyvisible --name '^Other window$' 2>/dev/null | head -n 1); [[ -n $other ]] && break; sleep 0.1; done
[[ -n $other ]] || { echo "FAIL: the other window did not appear"; exit 1; }
xdotool windowactivate --sync "$other" 2>/dev/null
for _ in $(seq 50); do [[ $(xdotool getactivewindow 2>/dev/null) == "$other" ]] && break; sleep 0.1; done
[[ $(xdotool getactivewindow 2>/dev/null) == "$other" ]] || { echo "FAIL: could not focus the other window"; exit 1; }

timeout 20 "$app"; rc=$?
[[ $rc != 124 ]] || { echo "FAIL: the second launch did not exit"; exit 1; }

for _ in $(seq 100); do [[ $(xdotool getactivewindow 2>/dev/null) == "$wid" ]] && break; sleep 0.1; done
active=$(xdotool getactivewindow 2>/dev/null)
focus=$(xdotool getwindowfocus 2>/dev/null)
kill -0 "$first" 2>/dev/null || { echo "FAIL: the first instance is gone"; exit 1; }
count=$(pgrep -c -f -x "$app" || true)
[[ $count == 1 ]] || { echo "FAIL: $count instances are running"; exit 1; }
[[ $active == "$wid" ]] || { echo "FAIL: the active window is $active, not the app's $wid"; exit 1; }
if [[ -n ${TEST_ARTIFACTS:-} ]] && command -v import > /dev/null; then
    mkdir -p "$TEST_ARTIFACTS" && import -window root "$TEST_ARTIFACTS/second-launch-focus.png"
fi
echo "one instance; its window ($wid) is active again, keyboard focus on $focus"

# The window's size and place are remembered from one start to the next.
xdotool windowsize --sync "$wid" 1100 720
xdotool windowactivate --sync "$wid" key --clearmodifiers alt+F4
for _ in $(seq 100); do kill -0 "$first" 2>/dev/null || break; sleep 0.05; done
kill -0 "$first" 2>/dev/null && { echo "FAIL: the app did not close"; exit 1; }
[[ -s "$XDG_CONFIG_HOME/Mirelund Audio/window.txt" ]] || { echo "FAIL: no window state was kept"; exit 1; }
"$app" & pids+=($!)
size=""
for _ in $(seq 100); do
    w=$(xdotool search --onlyvisible --name "$app_title" 2>/dev/null | head -n 1)
    [[ -n $w ]] && { eval "$(xdotool getwindowgeometry --shell "$w")"; size="${WIDTH}x${HEIGHT}"; [[ $size == 1100x720 ]] && break; }
    sleep 0.1
done
[[ $size == 1100x720 ]] || { echo "FAIL: the window came back at $size, not 1100x720"; exit 1; }
echo "PASS: one instance; its window came to the front; its size was kept ($size)"
