#!/usr/bin/env bash
# Drives the real app from outside: an installer that takes its time is running when the window is
# closed. The app must end within about 2 s with exit code 0, leave the installer to finish on its
# own, and write no install record. Needs an X server with openbox (for the close) and xdotool.
source "$(dirname "$0")/lib.sh"
app=$1 store=$2 tests=$3
begin_test close-while-installing
on_exit '[[ -s $tmp/installer.pid ]] && kill "$(cat "$tmp/installer.pid")" 2> /dev/null'
data="$XDG_CONFIG_HOME/Mirelund Audio"
mkdir -p "$tmp/site/api" "$tmp/site/files" "$data"

start_private_display 230 || fail "no X server could be started"
start_static_store "$tmp/site"

# Not run by the app as root through polkit, so the script itself is the installer.
printf '#!/bin/sh\nexec > /dev/null 2>&1\necho $$ > "%s/installer.pid"\nsleep 30\necho done > "%s/installer-finished"\n' "$tmp" "$tmp" \
    > "$tmp/site/files/slow.sh"
printf '{"products": [{"id": "slow", "name": "Slow Installer", "version": "1.0", "downloads": {"linux": "http://127.0.0.1:%s/files/slow.sh"}}]}' \
    "$port" > "$tmp/site/api/catalog"
printf 'http://127.0.0.1:%s' "$port" > "$data/server.txt"
read_layout "$tmp/site/api/catalog"

"$app" & apid=$!; pids+=("$apid")
wait_for_app_window || fail "no 1000 x 680 window"
waitFor "the catalogue" test -f "$data/Cache/catalog.json"
sleep 0.5

# Install; a click before the window is ready is lost, so click until the installer runs.
for _ in 1 2 3 4; do
    xdotool mousemove --window "$wid" ${at[card0.main]} click 1
    for _ in $(seq 50); do [[ -s $tmp/installer.pid ]] && break 2; sleep 0.1; done
done
[[ -s $tmp/installer.pid ]] || fail "the installer never started"
keep_screenshot close-while-installing.png

start=$(date +%s%N)
xdotool windowactivate --sync "$wid" key --clearmodifiers alt+F4
for _ in $(seq 100); do kill -0 "$apid" 2> /dev/null || break; sleep 0.05; done
kill -0 "$apid" 2> /dev/null && fail "the app still runs 5 s after its window was closed"
rc=0
wait "$apid" || rc=$?
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
echo "the app ended with $rc after ${elapsed} ms"

[[ $rc == 0 ]] || fail "exit code $rc"
(( elapsed < 2500 )) || fail "closing took ${elapsed} ms"
kill -0 "$(cat "$tmp/installer.pid")" 2> /dev/null || fail "the installer was stopped"
[[ ! -e $data/Installed/slow.txt ]] || fail "a record was written"
echo "PASS: closed in ${elapsed} ms with exit code 0; the installer runs on"
