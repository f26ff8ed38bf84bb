#!/usr/bin/env bash
# Two users on one desktop each run the real app: neither blocks the other, and each user's second
# launch fronts that user's own window. Needs root (to start the other user's app with setpriv),
# Xvfb, openbox, xdotool and xmessage; exits 77 (skipped) without root.
source "$(dirname "$0")/lib.sh"
app=$1
[[ $(id -u) == 0 ]] || { echo "SKIP: needs root to start the app as another user"; exit 77; }
begin_test two-users
# The clone may sit where the other user cannot enter: both run a copy that everyone can reach.
chmod 755 "$tmp"
cp "$app" "$tmp/mirelund-audio" && chmod 755 "$tmp/mirelund-audio"
for who in root nobody; do
    mkdir -p "$tmp/$who/config/Mirelund Audio"
    echo "http://127.0.0.1:9" > "$tmp/$who/config/Mirelund Audio/server.txt" # no store, no waiting
done
chown -R 65534:65534 "$tmp/nobody"
mkdir -m 700 "$tmp/root/runtime"

# Each command ends by starting the app in its own process, so $! is the app's process id.
as_root=(env HOME="$tmp/root" XDG_CONFIG_HOME="$tmp/root/config" XDG_RUNTIME_DIR="$tmp/root/runtime")
as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups
    env -u XDG_RUNTIME_DIR HOME="$tmp/nobody" XDG_CONFIG_HOME="$tmp/nobody/config")

start_private_display 190 || fail "no X server could be started"

# The window of the app with this process id, within 20 s.
window_of() {
    local w=""
    for _ in $(seq 200); do
        w=$(xdotool search --all --onlyvisible --pid "$1" --name "$app_title" 2>/dev/null | head -n 1 || true)
        [[ -n $w ]] && { echo "$w"; return 0; }
        sleep 0.1
    done
    return 1
}

"${as_root[@]}" "$tmp/mirelund-audio" & root_app=$!; pids+=("$root_app")
"${as_nobody[@]}" "$tmp/mirelund-audio" & nobody_app=$!; pids+=("$nobody_app")
root_window=$(window_of "$root_app") || fail "root's app showed no window"
nobody_window=$(window_of "$nobody_app") || fail "the other user's app showed no window"
echo "both apps run: root's window $root_window, the other user's $nobody_window"

xmessage -name other -title "Other window" "Another program" & pids+=($!)
other=""
for _ in $(seq 100); do other=$(xdotool search --onlyvisible --name '^Other window$' 2>/dev/null | head -n 1 || true); [[ -n $other ]] && break; sleep 0.1; done
[[ -n $other ]] || fail "the other window did not appear"

for who in root nobody; do
    window=$root_window command=("${as_root[@]}")
    [[ $who == nobody ]] && window=$nobody_window command=("${as_nobody[@]}")
    xdotool windowactivate --sync "$other" 2>/dev/null
    for _ in $(seq 50); do [[ $(xdotool getactivewindow 2>/dev/null) == "$other" ]] && break; sleep 0.1; done

    rc=0
    said=$(timeout 20 "${command[@]}" "$tmp/mirelund-audio" 2>&1) || rc=$?
    [[ $rc == 0 && $said == *"already running for this user"* ]] || fail "$who's second launch: rc $rc, '$said'"

    for _ in $(seq 100); do [[ $(xdotool getactivewindow 2>/dev/null) == "$window" ]] && break; sleep 0.1; done
    active=$(xdotool getactivewindow 2>/dev/null || true)
    [[ $active == "$window" ]] || fail "after $who's second launch the active window is $active, not $window"
    echo "$who's second launch fronted $who's window"
done

kill -0 "$root_app" 2>/dev/null && kill -0 "$nobody_app" 2>/dev/null || fail "an app has gone"
count=$(pgrep -c -f -x "$tmp/mirelund-audio" || true)
[[ $count == 2 ]] || fail "$count apps are running"
echo "PASS: one app per user, each second launch fronted its own user's window"
