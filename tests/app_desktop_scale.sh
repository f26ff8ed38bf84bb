#!/usr/bin/env bash
# Starts the real app on a private 2400 x 1600 X server with a window manager, as a desktop at 96 dpi,
# one that sets GDK_SCALE=2 and one whose X resources say Xft.dpi 192, and checks that the window
# opens at its size times the desktop's scale. Needs Xvfb, openbox, xdotool and xprop.
set -u
source "$(dirname "$0")/lib.sh"
app=$1
use_private_home
unset GDK_SCALE

start_private_display 190 2400x1600 || { echo "FAIL: no X server could be started"; exit 1; }

# Each start has a data folder of its own, so no size is remembered from the one before.
run_at() {
    local expected=$1 name=$2
    shift 2
    export XDG_CONFIG_HOME=$tmp/config-$name
    env "$@" "$app" & local app_pid=$!
    if ! wait_for_app_window "$expected"; then
        w=$(xdotool search --onlyvisible --name "$app_title" 2>/dev/null | head -n 1)
        [[ -n $w ]] && eval "$(xdotool getwindowgeometry --shell "$w")"
        echo "FAIL ($name): the window opened at ${WIDTH:-?}x${HEIGHT:-?}, not $expected"
        kill "$app_pid"
        exit 1
    fi
    keep_screenshot "desktop-scale-$name.png"
    kill "$app_pid"; wait "$app_pid" 2>/dev/null
    echo "$name: $expected"
}

run_at 1000x680 plain
run_at 2000x1360 gdk-scale GDK_SCALE=2
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.antialias:\t1\nXft.dpi:\t192\n')"
run_at 2000x1360 xft-dpi
echo "PASS: the window follows the desktop's scale"
