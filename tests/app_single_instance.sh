#!/usr/bin/env bash
# Starts the real app, checks its window, then launches it again: the second process must exit at
# once and leave one instance running. Needs an X server (DISPLAY) and xdotool.
set -u
source "$(dirname "$0")/lib.sh"
app=$1
data=$(mktemp -d)
first=""
trap 'kill ${first:-} 2>/dev/null; wait ${first:-} 2>/dev/null; rm -rf "$data"' EXIT
export XDG_CONFIG_HOME=$data
export HOME=$data

# Without a display the app says so and ends, instead of crashing.
message=$(env -u DISPLAY timeout 20 "$app" 2>&1); rc=$?
[[ $rc == 1 && $message == *"needs a graphical desktop"* ]] || { echo "FAIL: without a display: rc $rc, '$message'"; exit 1; }

"$app" & first=$!
wait_for_app_window || { echo "FAIL: no 1000 x 680 window titled 'Mirelund Audio' appeared"; exit 1; }
keep_screenshot app-started.png

# A desktop citizen: the window carries the app's own 256 x 256 icon, and its WM_CLASS is the one the
# desktop entry names, so a dock ties the window to the entry.
icon=$(xprop -id "$wid" -notype -f _NET_WM_ICON 32c ' = $0 x $1\n' _NET_WM_ICON)
[[ $icon == "_NET_WM_ICON = 256 x 256" ]] || { echo "FAIL: window icon: '$icon'"; exit 1; }
class=$(xprop -id "$wid" -notype WM_CLASS)
entry_class=$(sed -n 's/^StartupWMClass=//p' "$(dirname "$0")/../resources/mirelund-audio.desktop")
[[ $class == "WM_CLASS = \"$entry_class\", \"$entry_class\"" ]] || { echo "FAIL: WM_CLASS $class, the desktop entry names '$entry_class'"; exit 1; }

start=$(date +%s%N)
said=$(timeout 20 "$app" 2>&1); rc=$?
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
[[ $rc != 124 ]] || { echo "FAIL: the second launch did not exit"; exit 1; }
echo "second launch exited with $rc after ${elapsed} ms: $said"
[[ $rc == 0 && $said == *"already running for this user"* ]] || { echo "FAIL: the second launch did not say why it ended"; exit 1; }

kill -0 $first 2>/dev/null || { echo "FAIL: the first instance is gone"; exit 1; }
count=$(pgrep -c -f -x "$app" || true)
[[ $count == 1 ]] || { echo "FAIL: $count instances running"; exit 1; }
[[ $(xdotool search --onlyvisible --name "$app_title" | wc -l) == 1 ]] || { echo "FAIL: more than one window"; exit 1; }
echo "PASS: one instance, one window"
