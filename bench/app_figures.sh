#!/usr/bin/env bash
# Start-up against a minimal JUCE window, and the idle cost and memory of the app showing 1,000
# cards. Needs an X server (run under xvfb-run) and xdotool.
# Usage: app_figures.sh APP MINIMAL-WINDOW [IDLE-SECONDS]
set -u
app=$1 minimal=$2 idle=${3:-60}
tmp=$(mktemp -d)
trap 'kill $apid 2>/dev/null; rm -rf "$tmp"' EXIT
export XDG_CONFIG_HOME=$tmp/config XDG_RUNTIME_DIR=$tmp/runtime HOME=$tmp
data="$XDG_CONFIG_HOME/Mirelund Audio"
mkdir -p "$data" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
printf 'http://127.0.0.1:9' > "$data/server.txt" # nothing listens: the cached list stays

# Milliseconds from launch until a visible 1000 x 680 window with the title shows.
startup() {
    local title=$1; shift
    local start=$(date +%s%N) w
    "$@" & local pid=$!
    while :; do
        for w in $(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null); do
            eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)"
            [[ ${WIDTH:-0} == 1000 ]] && { echo $(( ($(date +%s%N) - start) / 1000000 )); kill $pid; wait $pid 2>/dev/null; return; }
        done
        sleep 0.005
    done
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

ours=$(for _ in 1 2 3 4 5 6 7; do startup "Mirelund Audio" "$app"; done | median)
theirs=$(for _ in 1 2 3 4 5 6 7; do startup "Minimal Window" "$minimal"; done | median)
echo "start-up: app $ours ms, minimal JUCE window $theirs ms, ratio $(awk "BEGIN {printf \"%.2f\", $ours / $theirs}")"

# 1,000 products in the cache, half of them installed.
python3 - "$data" << 'PY'
import json, os, sys
data = sys.argv[1]
os.makedirs(os.path.join(data, "Cache"), exist_ok=True)
os.makedirs(os.path.join(data, "Installed"), exist_ok=True)
products = [{"id": "plugin-%d" % i, "name": "Plug-in %d" % i, "version": "1.2.%d" % (i % 7),
             "description": "A description long enough to wrap onto a second line of the card.",
             "downloads": {"linux": "https://cdn.example.com/plugin-%d.zip" % i}} for i in range(1000)]
with open(os.path.join(data, "Cache", "catalog.json"), "w") as f:
    json.dump({"products": products}, f)
for i in range(0, 1000, 2):
    with open(os.path.join(data, "Installed", "plugin-%d.txt" % i), "w") as f:
        f.write("1.2.0")
PY

"$app" & apid=$!
sleep 5
rss=$(awk '/VmRSS/ {print $2}' /proc/$apid/status)
ticks() { awk '{print $14 + $15}' /proc/$apid/stat; }
before=$(ticks)
sleep "$idle"
after=$(ticks)
hz=$(getconf CLK_TCK)
echo "memory with 1000 cards: $((rss / 1024)) MiB resident"
echo "idle with 1000 cards: $(awk "BEGIN {printf \"%.2f\", 100 * ($after - $before) / $hz / $idle}") % of one core over ${idle} s"
