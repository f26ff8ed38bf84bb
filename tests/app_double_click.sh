#!/usr/bin/env bash
# A double-click on Install is one click: the real app against a devstore of the demo content that
# serves files slowly, on a private X server with a window manager. The second press lands on the
# Cancel that took Install's place and must not cancel; a click on Cancel after a pause does.
# Screenshots go to $TEST_ARTIFACTS/double-click.
# Usage: app_double_click.sh APP DEVSTORE TEST-BINARY DEMO-CONTENT
source "$(dirname "$0")/lib.sh"
app=$1 devstore=$2 tests=$3 content=$4
begin_test double-click
files_rate=200 # the demo's archives take some seconds
start_demo_store

start_private_display 320 || fail "no X server could be started"
read_layout "$content/catalog.json"

"$app" > "$tmp/app.out" 2>&1 & pids+=($!)
waitFor "the app's window" find_app_window
waitFor "the catalogue" test -f "$data/Cache/catalog.json"
sleep 1
idOf() { python3 -c 'import json,sys
print([p["id"] for p in json.load(open(sys.argv[1]))["products"] if p["name"].startswith(sys.argv[2])][0])' "$content/catalog.json" "$1"; }
installed() { [[ -s $data/Installed/$1.txt ]]; }
# Finds the product with the search field: it is then the first card.
find_product() { xdotool key ctrl+f && sleep 0.2 && xdotool type --delay 30 "$1" && sleep 0.5; }
read -r x y <<< "${at[card0.main]}"

# 1. A double-click on Install: the download goes on and the product is installed.
first=$(idOf Aurora)
find_product Aurora
clicked=$SECONDS
xdotool mousemove --window "$wid" "$x" "$y" click --repeat 2 --delay 80 1
sleep 0.5
import -window "$wid" "$shots/after-the-double-click.png"
waitFor "the install after a double-click" installed "$first"
took=$((SECONDS - clicked + 1))

# 2. Install, then a deliberate click on Cancel a moment later: that one cancels.
second=$(idOf Tapeline)
find_product Tapeline
xdotool mousemove --window "$wid" "$x" "$y" click 1
sleep 1
xdotool click 1
# Uncancelled, it would be installed in about the time the first took: wait twice that.
sleep $((2 * took + 2))
import -window "$wid" "$shots/after-cancel.png"
installed "$second" && fail "a click on Cancel a second after Install did not cancel"
echo "PASS: a double-click on Install installed $first; a later click on Cancel cancelled $second"
