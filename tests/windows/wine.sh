# Shared by the scripts that drive the Windows app under Wine. Source it after ../lib.sh.

wine=/usr/lib/wine/wine64

# Gives the test a private home (use_private_home), a private X server with openbox from the given
# display number on (start_private_display), and a new Wine prefix, set up on that display before
# anything runs there; on exit every listed process ends, then Wine's, and the home goes.
use_private_wine() {
    use_private_home
    export WINEPREFIX="$tmp/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    trap 'kill "${pids[@]}" 2>/dev/null; WINEPREFIX="$tmp/wine" /usr/lib/wine/wineserver -k 2>/dev/null; wait 2>/dev/null; rm -rf "$tmp"' EXIT
    start_private_display "$1" || return 1
    $wine wineboot -i > /dev/null 2>&1
    /usr/lib/wine/wineserver -w
}

# Waits up to a minute for the app's window (a program's first start under Wine can be slow on a
# busy machine); sets wid.
wait_for_wine_app_window() {
    local _
    for _ in 1 2 3; do
        wait_for_app_window && return 0
    done
    return 1
}

# Prints the app's data folder in the prefix: "Mirelund Audio" in the user's roaming %APPDATA%.
wine_data_folder() {
    local appdata
    appdata=$($wine cmd /c 'echo %APPDATA%' 2> /dev/null | tr -d '\r')
    echo "$($wine winepath -u "$appdata" 2> /dev/null)/Mirelund Audio"
}
