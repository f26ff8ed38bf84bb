#!/usr/bin/env bash
# Starts the real app, checks its window, then launches it again: the second process must exit at
# once and leave one instance running. Needs an X server (DISPLAY) and xdotool.
set -u
source "$(dirname "$0")/lib.sh"
app=$1
data=$(mktemp -d)
trap 'kill $first 2>/dev/null; wait $first 2>/dev/null; rm -rf "$data"' EXIT
export XDG_CONFIG_HOME=$data
export HOME=$data

# Without a display the app says so and ends, instead of crashing.
message=$(env -u DISPLAY timeout 20 "$app" 2>&1); rc=$?
[[ $rc == 1 && $message == *"needs a graphical desktop"* ]] || { echo "FAIL: without a display: rc $rc, '$message'"; exit 1; }

"$app" & first=$!
wait_for_app_window || { echo "FAIL: no 1000 x 680 window titled 'Mirelund Audio' appeared"; exit 1; }
keep_screenshot app-started.png

start=$(date +%s%N)
said=$(timeout 20 "$app" 2>&1); rc=$?
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
[[ $rc != 124 ]] || { echo "FAIL: the second launch did not exit"; exit 1; }
echo "second launch exited with $rc after ${elapsed} ms: $said"
[[ $rc == 0 && $said == *"already running for this user"* ]] || { echo "FAIL: the second launch did not say why it ended"; exit 1; }

kill -0 $first 2>/dev/null || { echo "FAIL: the first instance is gone"; exit 1; }
count=$(pgrep -c -f -x "$app" || true)
[[ $count == 1 ]] || { echo "FAIL: $count instances running"; exit 1; }
[[ $(xdotool search --onlyvisible --name '^Mirelund Audio$' | wc -l) == 1 ]] || { echo "FAIL: more than one window"; exit 1; }
echo "PASS: one instance, one window"
