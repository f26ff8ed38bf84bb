# Shared by the scripts that drive the Windows app under Wine. Source it after ../lib.sh.

wine=/usr/lib/wine/wine64

# Begins the test NAME (begin_test), with a private X server with openbox from the given display
# number on (start_private_display) and a new Wine prefix, set up on that display before anything
# runs there; on exit Wine's processes end too.
use_private_wine() {
    begin_test "$1"
    export WINEPREFIX="$tmp/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    on_exit 'WINEPREFIX="$tmp/wine" /usr/lib/wine/wineserver -k 2> /dev/null'
    start_private_display "$2" || return 1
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
