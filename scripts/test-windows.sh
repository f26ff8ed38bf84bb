#!/usr/bin/env bash
# Builds the Windows app and its test program with MinGW-w64 and runs the test program under Wine.
# The test suite runs it; it needs the packages scripts/deps.sh installs.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-windows"
"$root/scripts/build-windows.sh" -DMIRELUND_PACKAGE_WITHOUT_STORE_KEY=ON || exit 1
# No display and no Mono or Gecko: a new prefix would otherwise open a dialog that waits for a click.
export WINEPREFIX="$build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
# A new prefix is set up first, so that its first start does not run beside the tests.
/usr/lib/wine/wine64 wineboot -i > /dev/null 2>&1
# Windows without a display: Wine's null graphics driver, so that the hidden window JUCE's messages
# from other threads are posted to can be made.
/usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f > /dev/null 2>&1
/usr/lib/wine/wineserver -w
cd "$build/windows"
# The accessibility tree needs windows on a display; tests/windows/app_under_wine.sh runs it on one.
without_display=--gtest_filter=-WindowsAccessibility.*
timeout 600 /usr/lib/wine/wine64 ./mirelund_windows_tests.exe "$without_display"
status=$?
# Twice in fresh-clone runs (never in many runs by hand) the program hung under Wine in a test
# whose client hangs up while the test server still sends; the hung test is named above. A hang
# gets one more run, so that Wine's own stall does not pass for a failure of the app; a failure
# does not.
if [[ $status == 124 ]]; then
    echo "The Windows test program hung under Wine (the test above); running it once more."
    /usr/lib/wine/wineserver -k 2> /dev/null
    timeout 600 /usr/lib/wine/wine64 ./mirelund_windows_tests.exe "$without_display"
    status=$?
fi
/usr/lib/wine/wineserver -k 2> /dev/null || true
exit $status
