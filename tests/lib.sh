# Shared by the scripts that drive the real app from outside. Source it; it needs xdotool.

# The main window's title: the app's name, and the number of waiting updates when there are any.
app_title='^Mirelund Audio( \([0-9]+ updates?\))?$'

# Every app script begins with begin_test NAME. Strict mode: a command that fails where nobody
# checks it, an unset variable or a failed pipe ends the test, and the line is named. A private
# home in tmp (HOME, XDG_CONFIG_HOME, a private XDG_RUNTIME_DIR, and everyone's plug-in folders),
# shots for its screenshots
# ($TEST_ARTIFACTS/NAME), the array pids of processes to end, and one clean-up on exit that is safe
# at any point: the steps given to on_exit in order, then every process in pids ends and tmp goes.
begin_test() {
    set -euo pipefail
    tmp=$(mktemp -d)
    pids=()
    exit_steps=()
    wid=""
    trap end_test EXIT
    trap 'fail "line $LINENO: \"$BASH_COMMAND\" failed"' ERR
    export XDG_CONFIG_HOME=$tmp/config HOME=$tmp XDG_RUNTIME_DIR=$tmp/runtime
    # Bundles the app places for everyone, as root, stay in tmp too.
    export MIRELUND_ALL_USERS_PLUGIN_ROOT=$tmp/all-users-plugins
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
    shots=${TEST_ARTIFACTS:-$tmp/shots}/$1
    mkdir -p "$shots"
}
on_exit() { exit_steps+=("$1"); }
end_test() {
    local rc=$? step
    trap - ERR
    set +e
    if ((rc != 0 && rc != 77)) && [[ -z ${failure_said:-} ]]; then
        echo "FAIL: a command failed where nothing checked it (exit $rc)"
    fi
    for step in "${exit_steps[@]}"; do eval "$step"; done
    ((${#pids[@]} == 0)) || kill "${pids[@]}" 2> /dev/null
    # A child that ignores the request (a Wine program whose server has gone) must not hold the end.
    for _ in $(seq 50); do [[ -z $(jobs -pr) ]] && break; sleep 0.1; done
    [[ -z $(jobs -pr) ]] || kill -9 $(jobs -pr) 2> /dev/null
    wait 2> /dev/null
    rm -rf "$tmp"
    exit "$rc"
}

# Says why the test failed, keeps a screenshot of the app's window (and of the whole screen, for
# what covered it) in shots, and ends the test.
fail() {
    trap - ERR
    set +e
    echo "FAIL: $*"
    failure_said=1
    if [[ -n ${wid:-} && -n ${shots:-} ]]; then
        import -window "$wid" "$shots/failure.png" 2> /dev/null
        import -window root "$shots/failure-screen.png" 2> /dev/null
    fi
    exit 1
}

# Runs the command every 0.1 s until it succeeds, for up to 20 s; else fails, saying what it waited for.
waitFor() {
    local what=$1
    shift
    for _ in $(seq 200); do "$@" && return 0; sleep 0.1; done
    fail "$what"
}

# Starts the tests' static store (STORE) on the site folder and sets port once it listens.
start_static_store() {
    "$store" "$1" > "$tmp/port" & pids+=($!)
    waitFor "the store to start" test -s "$tmp/port"
    port=$(head -n 1 "$tmp/port")
}

# Reads where the app lays out each control for this catalogue at 1000 x 680 (TESTS --print-layout)
# into the array at: at[card0.main] is "x y".
read_layout() {
    unset at
    declare -gA at
    local name x y
    while read -r name x y; do at[$name]="$x $y"; done < <("$tests" --print-layout "$1")
    [[ -n ${at[card0.main]:-} ]] || fail "no layout"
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

# A demo folder (installers only ever write below its marker) whose app data points at a devstore
# of the demo content, trusting its key. Needs devstore and content (and files_rate, in kB/s, to
# serve files slowly); sets demo, data, store (the devstore's pid) and address.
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
