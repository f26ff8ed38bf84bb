#!/usr/bin/env bash
# Starts the real app on a private 2400 x 1600 X server with a window manager, as a desktop at 96 dpi,
# one that sets GDK_SCALE=2 and one whose X resources say Xft.dpi 192, and checks that the window
# opens at its size times the desktop's scale, and that the size it keeps is in its own units; then,
# on a 1920 x 1200 one, that a scaled or
# remembered window larger than the screen, or off it, opens wholly on it, title bar included.
# Needs Xvfb, openbox, xdotool and xprop.
source "$(dirname "$0")/lib.sh"
app=$1
begin_test desktop-scale
unset GDK_SCALE

start_private_display 190 2400x1600 || fail "no X server could be started"

# Each start has a data folder of its own, so no size is remembered from the one before.
run_at() {
    local expected=$1 name=$2
    shift 2
    export XDG_CONFIG_HOME=$tmp/config-$name
    env "$@" "$app" & local app_pid=$!
    pids+=("$app_pid")
    if ! wait_for_app_window "$expected"; then
        w=$(xdotool search --onlyvisible --name "$app_title" 2>/dev/null | head -n 1 || true)
        [[ -n $w ]] && eval "$(xdotool getwindowgeometry --shell "$w")"
        fail "($name): the window opened at ${WIDTH:-?}x${HEIGHT:-?}, not $expected"
    fi
    keep_screenshot "desktop-scale-$name.png"
    kill "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true
    echo "$name: $expected"
}

run_at 1000x680 plain
run_at 2000x1360 gdk-scale GDK_SCALE=2
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.antialias:\t1\nXft.dpi:\t192\n')"
run_at 2000x1360 xft-dpi

# At a scale of 2 the smallest window is 720 x 520 at that scale: asked to shrink to 400 x 300, it
# stays at 1440 x 1040 less its frame, so nothing in it is cut.
export XDG_CONFIG_HOME=$tmp/config-smallest
GDK_SCALE=2 "$app" & app_pid=$!; pids+=("$app_pid")
wait_for_app_window 2000x1360 || fail "(smallest): no window"
sleep 1
xdotool windowsize "$wid" 400 300
sleep 1
eval "$(xdotool getwindowgeometry --shell "$wid")"
keep_screenshot desktop-scale-smallest.png
kill "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true
((WIDTH >= 1400 && HEIGHT >= 1000)) || fail "(smallest): at a scale of 2 it shrank to ${WIDTH}x${HEIGHT}"
echo "smallest at a scale of 2: ${WIDTH}x${HEIGHT}"

# The size kept between starts is in the app's own units: 1050 x 700 kept opens at 2100 x 1400 at a
# scale of 2, and closing there keeps 1050 x 700 again, not twice that.
export XDG_CONFIG_HOME=$tmp/config-remembered
mkdir -p "$XDG_CONFIG_HOME/Mirelund Audio"
printf '100 60 1050 700' > "$XDG_CONFIG_HOME/Mirelund Audio/window.txt"
GDK_SCALE=2 "$app" & app_pid=$!; pids+=("$app_pid")
wait_for_app_window 2100x1400 || fail "(remembered): 1050 x 700 kept did not open at 2100 x 1400 at a scale of 2"
sleep 1
keep_screenshot desktop-scale-remembered.png
xdotool windowactivate --sync "$wid" key --clearmodifiers alt+F4
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$app_pid" 2>/dev/null && fail "(remembered): the app did not close"
kept=$(cat "$XDG_CONFIG_HOME/Mirelund Audio/window.txt")
[[ $kept == *" 1050 700"* ]] || fail "(remembered): closing at a scale of 2 kept '$kept'"
echo "remembered at a scale of 2: $kept"

# A smaller screen: whatever the scale or the memory says, the window lies wholly on it.
kill "${pids[@]}" 2>/dev/null || true; wait 2>/dev/null || true; pids=()
start_private_display 230 1920x1200 || fail "no X server could be started"
xprop -root -remove RESOURCE_MANAGER 2>/dev/null || true
fits_screen() {
    local name=$1
    shift
    export XDG_CONFIG_HOME=$tmp/config-$name
    env "$@" "$app" & local app_pid=$!
    pids+=("$app_pid")
    local w="" frame_top=0
    for _ in $(seq 200); do
        w=$(xdotool search --onlyvisible --name "$app_title" 2>/dev/null | head -n 1 || true)
        [[ -n $w ]] && break
        sleep 0.1
    done
    [[ -n $w ]] || fail "($name): no window"
    sleep 2 # the window settles where the app puts it, once the window manager framed it
    # xwininfo gives the content's place on the screen (xdotool's counts the frame in once more).
    local info
    info=$(xwininfo -id "$w")
    X=$(sed -n 's/.*Absolute upper-left X: *//p' <<< "$info")
    Y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<< "$info")
    WIDTH=$(sed -n 's/.*Width: *//p' <<< "$info")
    HEIGHT=$(sed -n 's/.*Height: *//p' <<< "$info")
    frame_top=$(xprop -id "$w" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *[0-9]*, *[0-9]*, *\([0-9]*\),.*/\1/p' || true)
    wid=$w keep_screenshot "fits-screen-$name.png"
    kill "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true
    if ((X < 0 || Y - ${frame_top:-0} < 0 || X + WIDTH > 1920 || Y + HEIGHT > 1200)); then
        fail "($name): the window lies at ${X},${Y} ${WIDTH}x${HEIGHT} (title bar ${frame_top:-?} px), not on the 1920x1200 screen"
    fi
    echo "$name: ${WIDTH}x${HEIGHT} at ${X},${Y}"
}
fits_screen scaled-past-the-screen GDK_SCALE=2
mkdir -p "$tmp/config-remembered-off-screen/Mirelund Audio"
printf '3000 -400 1000 680' > "$tmp/config-remembered-off-screen/Mirelund Audio/window.txt"
fits_screen remembered-off-screen
mkdir -p "$tmp/config-remembered-too-large/Mirelund Audio"
printf '0 0 3000 2000 frame 24 1 1 1' > "$tmp/config-remembered-too-large/Mirelund Audio/window.txt"
fits_screen remembered-too-large
echo "PASS: the window follows the desktop's scale and fits its screen"
