#!/usr/bin/env bash
# Builds the Windows app and its test program with MinGW-w64 and runs the test program under Wine.
# The test suite runs it; it needs the packages scripts/deps.sh installs.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-windows"
"$root/scripts/build-windows.sh" || exit 1
# No display and no Mono or Gecko: a new prefix would otherwise open a dialog that waits for a click.
export WINEPREFIX="$build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
# A new prefix is set up first, so that its first start does not run beside the tests.
/usr/lib/wine/wine64 wineboot -i > /dev/null 2>&1
/usr/lib/wine/wineserver -w
cd "$build/windows"
timeout 600 /usr/lib/wine/wine64 ./mirelund_windows_tests.exe
status=$?
/usr/lib/wine/wineserver -k 2> /dev/null || true
exit $status
