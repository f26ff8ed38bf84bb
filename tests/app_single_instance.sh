#!/usr/bin/env bash
# Starts the real app, checks its window, then launches it again: the second process must exit at
# once and leave one instance running. Needs an X server (DISPLAY) and xdotool.
set -u
app=$1
data=$(mktemp -d)
trap 'kill $first 2>/dev/null; wait $first 2>/dev/null; rm -rf "$data"' EXIT
export XDG_CONFIG_HOME=$data
export HOME=$data

# Without a display the app says so and ends, instead of crashing.
message=$(env -u DISPLAY timeout 20 "$app" 2>&1); rc=$?
[[ $rc == 1 && $message == *"needs a graphical desktop"* ]] || { echo "FAIL: without a display: rc $rc, '$message'"; exit 1; }

"$app" & first=$!
# The first window can be replaced by another as the app settles (native title bar), so look again
# each time until a window of the app's size shows.
wid="" WIDTH=0 HEIGHT=0
for _ in $(seq 200); do
    wid=$(xdotool search --onlyvisible --name '^Mirelund Audio$' 2>/dev/null | tail -n 1)
    if [[ -n $wid ]]; then
        eval "$(xdotool getwindowgeometry --shell "$wid" 2>/dev/null)"
        [[ $WIDTH == 1000 && $HEIGHT == 680 ]] && break
    fi
    sleep 0.1
done
[[ -n $wid ]] || { echo "FAIL: no window titled 'Mirelund Audio' appeared"; exit 1; }
[[ $WIDTH == 1000 && $HEIGHT == 680 ]] || { echo "FAIL: window is ${WIDTH}x${HEIGHT}, not 1000x680"; exit 1; }

if [[ -n ${TEST_ARTIFACTS:-} ]] && command -v import >/dev/null; then
    mkdir -p "$TEST_ARTIFACTS" && import -window "$wid" "$TEST_ARTIFACTS/app-started.png"
fi

start=$(date +%s%N)
timeout 20 "$app"; rc=$?
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
[[ $rc != 124 ]] || { echo "FAIL: the second launch did not exit"; exit 1; }
echo "second launch exited with $rc after ${elapsed} ms"

kill -0 $first 2>/dev/null || { echo "FAIL: the first instance is gone"; exit 1; }
count=$(pgrep -c -f -x "$app" || true)
[[ $count == 1 ]] || { echo "FAIL: $count instances running"; exit 1; }
[[ $(xdotool search --onlyvisible --name '^Mirelund Audio$' | wc -l) == 1 ]] || { echo "FAIL: more than one window"; exit 1; }
echo "PASS: one instance, one window"
