# Shared by the scripts that drive the real app from outside. Source it; it needs xdotool.

# The main window's title: the app's name, and the number of waiting updates when there are any.
app_title='^Mirelund Audio( \([0-9]+ updates?\))?$'

# Gives the app a temporary home (tmp) with its own configuration and a private runtime folder, and
# on exit ends every process listed in pids and removes the home.
use_private_home() {
    tmp=$(mktemp -d)
    pids=()
    trap 'kill "${pids[@]}" 2>/dev/null; wait 2>/dev/null; rm -rf "$tmp"' EXIT
    export XDG_CONFIG_HOME=$tmp/config HOME=$tmp XDG_RUNTIME_DIR=$tmp/runtime
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
}

# Finds the app's window at its size (1000x680 unless given) and sets wid. The first window the app
# maps can be replaced by another as it settles (the native title bar), so each call looks again.
find_app_window() {
    local w size=${1:-1000x680}
    for w in $(xdotool search --onlyvisible --name "$app_title" 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)"
        if [[ ${WIDTH:-0}x${HEIGHT:-0} == "$size" ]]; then
            wid=$w
            return 0
        fi
    done
    return 1
}

# Waits up to 20 s for the app's window at its size (1000x680 unless given); sets wid.
wait_for_app_window() {
    for _ in $(seq 200); do
        find_app_window "${1:-}" && return 0
        sleep 0.1
    done
    return 1
}

# Starts a private X server (1600x1000 unless a size is given after the first display number) with
# the openbox window manager, exports DISPLAY, and appends both process ids to the array pids for
# the caller to end.
start_private_display() {
    local n xpid="" screen=${2:-1600x1000}
    for n in $(seq "$1" "$(($1 + 40))"); do
        [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
        Xvfb ":$n" -screen 0 "${screen}x24" -nolisten tcp > /dev/null 2>&1 & xpid=$!
        export DISPLAY=":$n"
        for _ in $(seq 50); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done
        xdpyinfo > /dev/null 2>&1 && break
        kill "$xpid" 2>/dev/null
        xpid=""
    done
    [[ -n $xpid ]] || return 1
    pids+=("$xpid")
    openbox > /dev/null 2>&1 & pids+=($!)
    sleep 0.5
}

# Saves a screenshot of the app's window into $TEST_ARTIFACTS, when that is set.
keep_screenshot() {
    if [[ -n ${TEST_ARTIFACTS:-} ]] && command -v import > /dev/null; then
        mkdir -p "$TEST_ARTIFACTS" && import -window "$wid" "$TEST_ARTIFACTS/$1"
    fi
}

# The scripts that drive the app against the demo: fail and waitFor that keep a screenshot in shots
# on failure, and a demo folder (installers only ever write below its marker) whose app data points
# at a devstore of the demo content, trusting its key. Needs use_private_home, shots, devstore and
# content (and files_rate, in kB/s, to serve files slowly); sets demo, data, store (the devstore's pid)
# and address.
fail() {
    echo "FAIL: $*"
    if [[ -n ${wid:-} ]]; then
        import -window "$wid" "$shots/failure.png" 2>/dev/null
        import -window root "$shots/failure-screen.png" 2>/dev/null # what covered it, if anything
    fi
    exit 1
}
waitFor() { local what=$1; shift; for _ in $(seq 200); do "$@" && return 0; sleep 0.1; done; fail "$what"; }
start_demo_store() {
    demo=$tmp/demo
    data="$demo/config/Mirelund Audio"
    mkdir -p "$data" "$demo/store-data" "$demo/runtime" && chmod 700 "$demo/runtime"
    touch "$demo/.mirelund-demo"
    export XDG_CONFIG_HOME=$demo/config XDG_RUNTIME_DIR=$demo/runtime HOME=$demo

    "$devstore" --content "$content" --data "$demo/store-data" ${files_rate:+--files-rate "$files_rate"} \
        > "$tmp/address" & store=$!; pids+=("$store")
    waitFor "the store to start" test -s "$tmp/address"
    address=$(head -n 1 "$tmp/address")
    printf '%s' "$address" > "$data/server.txt"
    cp "$demo/store-data/store-key.pub" "$data/trusted-keys.txt"
}
