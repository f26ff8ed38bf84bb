#!/usr/bin/env bash
# Start-up against a minimal JUCE window, and the idle cost and memory of the app showing 1,000,
# 10,000 and 100,000 products. Needs an X server (run under xvfb-run) and xdotool.
# Usage: app_figures.sh APP MINIMAL-WINDOW MINIMAL-WINDOW-AS-SHIPPED [IDLE-SECONDS]
set -u
app=$1 minimal=$2 shipped=$3 idle=${4:-60}
tmp=$(mktemp -d)
apid=""
trap '[[ -n $apid ]] && kill $apid 2>/dev/null; rm -rf "$tmp"' EXIT
export XDG_CONFIG_HOME=$tmp/config XDG_RUNTIME_DIR=$tmp/runtime HOME=$tmp
data="$XDG_CONFIG_HOME/Mirelund Audio"
mkdir -p "$data" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
printf 'http://127.0.0.1:9' > "$data/server.txt" # nothing listens: the cached list stays

# Milliseconds from launch until the window with the title shows at its 1000 px width, as the X
# server tells it (window_shown, beside the minimal window): no polling step rounds it up.
shown="$(dirname "$minimal")/window_shown"
startup() {
    local title=$1; shift
    "$shown" "$title" 1000 "$@"
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# CPU time of every thread of apid in ns (the scheduler's own count: exact however short each
# wake-up is) and how often its threads went to sleep, which is how often they woke.
cpu_ns() { cat /proc/$apid/task/*/schedstat | awk '{s += $1} END {printf "%.0f", s}'; }
wakeups() { cat /proc/$apid/task/*/status | awk '/^voluntary_ctxt_switches/ {s += $2} END {printf "%.0f", s}'; }
# apid's share of one core and its wake-ups a second over the idle time, the pointer parked in a
# corner away from the window: nobody touches it. A window keeps drawing for 3 s after its last
# change (the pointer leaving it is one), until it lets its back buffer go.
idle_figure() {
    xdotool mousemove 0 0
    sleep 5
    local cpu=$(cpu_ns) woke=$(wakeups)
    sleep "$idle"
    local used=$(($(cpu_ns) - cpu))
    echo $used > "$tmp/idle-cpu-ns"
    awk -v cpu=$used -v woke=$(($(wakeups) - woke)) -v secs="$idle" \
        'BEGIN {printf "%.3f %% of one core, %.1f wake-ups a second over %d s", 100 * cpu / 1e9 / secs, woke / secs, secs}'
}

# The two take turns, so a machine that gets busier or quieter in between weighs on both alike.
for _ in $(seq 15); do
    startup "Mirelund Audio" "$app" >> "$tmp/ours"
    startup "Minimal Window" "$minimal" >> "$tmp/theirs"
done
ours=$(median < "$tmp/ours") theirs=$(median < "$tmp/theirs")
echo "start-up: app $ours ms, minimal JUCE window $theirs ms, ratio $(awk "BEGIN {printf \"%.2f\", $ours / $theirs}") (goal <= 1.1)"

# The yardstick: JUCE 7.0.5's Linux windows as shipped wake for every display refresh (a timer at
# the display's rate, 100 Hz where none is known, as on Xvfb), drawn or not, so a window that does
# nothing costs this much. The same window on the patched JUCE the app uses, beside it.
"$shipped" & apid=$!
sleep 3
echo "idle, minimal JUCE window as JUCE ships: $(idle_figure)"
shipped_cpu_ns=$(cat "$tmp/idle-cpu-ns")
kill $apid; wait $apid 2> /dev/null || true
"$minimal" & apid=$!
sleep 3
echo "idle, minimal JUCE window, patched: $(idle_figure)"
kill $apid; wait $apid 2> /dev/null || true
apid=""

# The app with COUNT products in the cache, half of them installed: its memory once it has settled,
# and its share of a core while nobody touches it.
figures() {
    local count=$1 memoryGoal=$2
    rm -rf "$data/Cache" "$data/Installed"
    python3 - "$data" "$count" << 'PY'
import json, os, sys
data, count = sys.argv[1], int(sys.argv[2])
os.makedirs(os.path.join(data, "Cache"), exist_ok=True)
os.makedirs(os.path.join(data, "Installed"), exist_ok=True)
products = [{"id": "plugin-%d" % i, "name": "Plug-in %d" % i, "version": "1.2.%d" % (i % 7),
             "description": "A description long enough to wrap onto a second line of the card.",
             "downloads": {"linux": "https://cdn.example.com/plugin-%d.zip" % i}} for i in range(count)]
with open(os.path.join(data, "Cache", "catalog.json"), "w") as f:
    json.dump({"products": products}, f)
for i in range(0, count, 2):
    with open(os.path.join(data, "Installed", "plugin-%d.txt" % i), "w") as f:
        f.write("1.2.0")
PY

    "$app" & apid=$!
    # Settled: the window is up, the first catalogue request has given up and the cards are built
    # (a few more seconds per 10,000 products).
    for _ in $(seq 600); do xdotool search --onlyvisible --name "^Mirelund Audio" > /dev/null 2>&1 && break; sleep 0.1; done
    sleep $((10 + count / 5000))
    local rss
    rss=$(awk '/VmRSS/ {print $2}' /proc/$apid/status)
    echo "memory with $count products: $((rss / 1024)) MiB resident${memoryGoal:+ (goal < $memoryGoal MiB)}"
    local figure
    figure=$(idle_figure)
    echo "idle with $count products: $figure, $(awk -v ours=$(cat "$tmp/idle-cpu-ns") -v theirs=$shipped_cpu_ns \
        'BEGIN {printf "%.3f", ours / theirs}') x the window as shipped (goal <= 30 wake-ups a second and <= 0.1 x)"
    kill $apid; wait $apid 2> /dev/null || true
    apid=""
}

# FIGURE_COUNTS narrows the run to some of the sizes.
for count in ${FIGURE_COUNTS:-1000 10000 100000}; do
    case $count in
        100000) figures 100000 150 ;;
        *) figures "$count" "" ;;
    esac
done
