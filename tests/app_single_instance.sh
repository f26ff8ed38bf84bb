#!/usr/bin/env bash
# Starts the real app, checks its window, then launches it again: the second process must exit at
# once and leave one instance running. Needs an X server (DISPLAY) and xdotool.
source "$(dirname "$0")/lib.sh"
app=$1
begin_test single-instance

# Without a display the app says so and ends, instead of crashing.
rc=0
message=$(env -u DISPLAY timeout 20 "$app" 2>&1) || rc=$?
[[ $rc == 1 && $message == *"needs a graphical desktop"* ]] || fail "without a display: rc $rc, '$message'"

"$app" & first=$!; pids+=("$first")
wait_for_app_window || fail "no 1000 x 680 window titled 'Mirelund Audio' appeared"
keep_screenshot app-started.png

# A desktop citizen: the window carries the app's own 256 x 256 icon, and its WM_CLASS is the one the
# desktop entry names, so a dock ties the window to the entry.
icon=$(xprop -id "$wid" -notype -f _NET_WM_ICON 32c ' = $0 x $1\n' _NET_WM_ICON)
[[ $icon == "_NET_WM_ICON = 256 x 256" ]] || fail "window icon: '$icon'"
class=$(xprop -id "$wid" -notype WM_CLASS)
entry_class=$(sed -n 's/^StartupWMClass=//p' "$(dirname "$0")/../resources/mirelund-audio.desktop")
[[ $class == "WM_CLASS = \"$entry_class\", \"$entry_class\"" ]] || fail "WM_CLASS $class, the desktop entry names '$entry_class'"

start=$(date +%s%N)
rc=0
said=$(timeout 20 "$app" 2>&1) || rc=$?
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
[[ $rc != 124 ]] || fail "the second launch did not exit"
echo "second launch exited with $rc after ${elapsed} ms: $said"
[[ $rc == 0 && $said == *"already running for this user"* ]] || fail "the second launch did not say why it ended"

kill -0 "$first" 2> /dev/null || fail "the first instance is gone"
count=$(pgrep -c -f -x "$app" || true)
[[ $count == 1 ]] || fail "$count instances running"
[[ $(xdotool search --onlyvisible --name "$app_title" | wc -l) == 1 ]] || fail "more than one window"
echo "PASS: one instance, one window"
