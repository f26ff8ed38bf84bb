#!/usr/bin/env bash
# Tooltips as a person finds them with the real pointer on the real app (a private X server with a
# window manager): resting on the Refresh button shows its tip below it after a moment, the pointer
# leaving the window takes the tip away, and coming back shows it again. Screenshots go to
# $TEST_ARTIFACTS/tooltips.
# Usage: app_tooltips.sh APP TEST-BINARY DEMO-CONTENT
source "$(dirname "$0")/lib.sh"
app=$1 tests=$2 content=$3
begin_test tooltips
mkdir -p "$XDG_CONFIG_HOME/Mirelund Audio"
printf 'http://127.0.0.1:9' > "$XDG_CONFIG_HOME/Mirelund Audio/server.txt" # nothing listens there

start_private_display 300 || fail "no X server could be started"

read -r rx ry < <("$tests" --print-layout "$content/catalog.json" | awk '$1 == "refresh" {print $2, $3}')
[[ -n ${rx:-} ]] || fail "no layout"

# The strip below the Refresh button, where its tip shows, as a small image.
below() { import -window "$wid" "$tmp/now.png" && convert "$tmp/now.png" -crop "420x50+$((rx - 360))+$((ry + 18))" "$tmp/$1.png"; }
same() { [[ $(compare -metric AE "$tmp/$1.png" "$tmp/$2.png" null: 2>&1) == 0 ]]; }
away() { xdotool mousemove 1590 990; } # a corner of the screen, off the window

away
"$app" & apid=$!; pids+=("$apid")
waitFor "the app's window" find_app_window
sleep 1.5
below before

xdotool mousemove --window "$wid" "$rx" "$ry"
sleep 1.5
below hovered
import -window "$wid" "$shots/01-resting-on-refresh.png"
same before hovered && fail "resting on the Refresh button showed no tip below it"

away
sleep 0.8
below left
import -window "$wid" "$shots/02-pointer-gone.png"
same before left || fail "the tip stayed after the pointer left the window"

xdotool mousemove --window "$wid" "$rx" "$ry"
sleep 1.5
below again
same before again && fail "coming back to the Refresh button showed no tip"
same hovered again || fail "the tip shown on coming back differs from the first one"
echo "PASS: the Refresh button's tip shows on resting, goes with the pointer and shows again"
