#!/usr/bin/env bash
# Starts the real app on a private X server with a window manager, gives the focus to another
# window, launches the app again, and checks that one instance remains and that its window has the
# keyboard focus again. Needs Xvfb, openbox, xdotool and xmessage.
set -u
app=$1
tmp=$(mktemp -d)
pids=()
cleanup() { kill "${pids[@]}" 2>/dev/null; wait 2>/dev/null; rm -rf "$tmp"; }
trap cleanup EXIT
export XDG_CONFIG_HOME=$tmp/config HOME=$tmp XDG_RUNTIME_DIR=$tmp/runtime
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

for n in $(seq 150 199); do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
    Xvfb ":$n" -screen 0 1600x1000x24 -nolisten tcp > /dev/null 2>&1 & xpid=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done
    xdpyinfo > /dev/null 2>&1 && break
    kill $xpid 2>/dev/null
done
pids+=("$xpid")
openbox > /dev/null 2>&1 & pids+=($!)
sleep 0.5

appWindow() {
    local w
    for w in $(xdotool search --onlyvisible --name '^Mirelund Audio$' 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)"
        [[ $WIDTH == 1000 && $HEIGHT == 680 ]] && { echo "$w"; return; }
    done
}

"$app" & first=$!; pids+=("$first")
wid=""
for _ in $(seq 200); do wid=$(appWindow); [[ -n $wid ]] && break; sleep 0.1; done
[[ -n $wid ]] || { echo "FAIL: the app's window did not appear"; exit 1; }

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
echo "PASS: one instance; its window ($wid) is active again, keyboard focus on $focus"
