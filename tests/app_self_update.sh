#!/usr/bin/env bash
# Drives the real app from outside: a loopback store offers a newer app, the banner's button is
# pressed, and the app must start the new installer and end. Needs an X server and xdotool.
source "$(dirname "$0")/lib.sh"
app=$1 store=$2
begin_test self-update
data="$XDG_CONFIG_HOME/Mirelund Audio"
mkdir -p "$tmp/site/api" "$tmp/site/files" "$data"
start_static_store "$tmp/site"

printf '#!/bin/sh\necho "started with $# arguments" > "%s/installer-ran"\n' "$tmp" > "$tmp/site/files/Setup-2.0.0.sh"
printf '{"products": [], "app": {"version": "2.0.0", "download": "http://127.0.0.1:%s/files/Setup-2.0.0.sh"}}' "$port" \
    > "$tmp/site/api/catalog"
printf 'http://127.0.0.1:%s' "$port" > "$data/server.txt"

"$app" & apid=$!; pids+=("$apid")
wait_for_app_window || fail "no 1000 x 680 window"

# The banner shows once the catalogue has been applied, right after it is cached.
waitFor "the catalogue" test -f "$data/Cache/catalog.json"
sleep 0.5
keep_screenshot app-update-offered.png

# The update button sits in the banner at 786,132 (190 x 32) of the 1000 x 680 window, under the
# header's two rows. A click that comes before the window is ready for it is lost, so click again
# while the app still runs; while the update downloads the button is disabled and further clicks
# do nothing.
for _ in 1 2 3 4; do
    xdotool mousemove --window "$wid" 881 148 click 1
    for _ in $(seq 50); do kill -0 "$apid" 2> /dev/null || break 2; sleep 0.1; done
done
if kill -0 "$apid" 2> /dev/null; then keep_screenshot app-update-stuck.png; fail "the app is still running"; fi
rc=0
wait "$apid" || rc=$?
echo "the app ended with $rc"
waitFor "the installer's mark" test -f "$tmp/installer-ran"
echo "PASS: installer $(cat "$tmp/installer-ran"); the app quit"
