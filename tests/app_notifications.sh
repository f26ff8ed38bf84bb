#!/usr/bin/env bash
# The desktop hears of an install that ends while the app's window is minimised, and not of one that
# ends while it is active; clicking the notice brings the window back. Runs on a session bus of its
# own (dbus-run-session) with the tests' recording notification service, the real app against a
# devstore of the demo content that serves files slowly, on a private X server with a window manager.
# Screenshots go to $TEST_ARTIFACTS/notifications.
# Usage: app_notifications.sh APP DEVSTORE TEST-BINARY DEMO-CONTENT NOTIFICATION-SERVICE
set -u
if [[ -z ${NOTIFICATIONS_TEST_BUS:-} ]]; then
    # The bus's configuration is its own: no service the machine has installed (a desktop's
    # notification service, dunst for one) can be started on it in the recording service's place.
    config=$(mktemp)
    trap 'rm -f "$config"' EXIT
    cat > "$config" << 'CONFIG'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONFIG
    NOTIFICATIONS_TEST_BUS=1 dbus-run-session --config-file="$config" -- "$0" "$@"
    exit $?
fi
source "$(dirname "$0")/lib.sh"
app=$1 devstore=$2 tests=$3 content=$4 service=$5
begin_test notifications
files_rate=200 # the demo's archives take some seconds: time to minimise the window
start_demo_store

notices=$tmp/notices.jsonl
"$service" "$notices" --click & pids+=($!)
waitFor "the notification service" test -e "$notices"
count() { grep -c '"summary"' "$notices"; }

start_private_display 300 || fail "no X server could be started"
read_layout "$content/catalog.json"

"$app" & pids+=($!)
app_pid=$!
waitFor "the app's window" find_app_window
waitFor "the catalogue" test -f "$data/Cache/catalog.json"
sleep 1
active() { [[ $(xdotool getactivewindow 2>/dev/null) == "$wid" ]]; }
waitFor "the app's window to be active" active
# Neither GLib nor libarchive is loaded for the window: they come with a notice and an unpacking.
for library in libgio-2.0 libarchive; do
    ! grep -q "/$library\.so" "/proc/$app_pid/maps" || fail "the app loaded $library before it needed it"
done
# Finds the product with the search field and clicks its Install.
install() {
    xdotool key ctrl+f && sleep 0.2 && xdotool type --delay 30 "$1" && sleep 0.5
    read -r x y <<< "${at[card0.main]}"
    xdotool mousemove --window "$wid" "$x" "$y" click 1
}
installed() { [[ $(ls "$data/Installed" 2>/dev/null | grep -c '\.txt$') -ge $1 ]]; }

# 1. An install that ends while the window is active: the status line tells, the desktop does not.
install Aurora
waitFor "the first install" installed 1
sleep 1
[[ $(count) == 0 ]] || fail "a notice was sent while the window was active: $(cat "$notices")"
# GLib is opened with the first notice, not at start.
loads_glib() { grep -q 'libgio-2\.0\.so' "/proc/$app_pid/maps"; }
! loads_glib || fail "the app loaded GLib before it had a notice to show"

# 2. Minimised while the next one downloads: the desktop is told when it ends.
install Tapeline
sleep 0.5
xdotool windowminimize --sync "$wid"
waitFor "the second install" installed 2
noticed() { [[ $(count) -ge 1 ]]; }
waitFor "a notice" noticed
id=$(ls -t "$data/Installed" | head -n 1); id=${id%.txt}
expected=$(python3 -c 'import json,sys
p=[p for p in json.load(open(sys.argv[1]))["products"] if p["id"]==sys.argv[2]][0]
print(p["name"]+" "+p["version"]+" is installed.")' "$content/catalog.json" "$id")
summary=$(python3 -c 'import json,sys; print([json.loads(l) for l in open(sys.argv[1]) if l.strip()][-1]["summary"])' "$notices")
[[ $summary == "$expected" ]] || fail "the notice says \"$summary\", not \"$expected\""
[[ $(count) == 1 ]] || fail "$(count) notices for one install"
loads_glib || fail "the notice reached the service, yet the app has no GLib loaded"

# 3. The service clicks the notice at once: the window comes back, active.
waitFor "the window to come back and be active" active
state=$(xwininfo -id "$wid" | sed -n 's/.*Map State: //p')
[[ $state == IsViewable ]] || fail "the window is $state after the click"
sleep 0.5
import -window "$wid" "$shots/window-back-after-the-click.png"
echo "PASS: no notice while active; \"$summary\" while minimised; its click brought the window back"
