#!/usr/bin/env bash
# Builds the half of the app that does not draw for Windows with MinGW-w64, with its Windows tests,
# and runs them under Wine. The test suite runs it; it needs the packages scripts/deps.sh installs.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-windows"
cmake -S "$root/windows" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" > /dev/null || exit 1
cmake --build "$build" -j"$(nproc)" || exit 1
# No display and no Mono or Gecko: a new prefix would otherwise open a dialog that waits for a click.
export WINEPREFIX="$build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
cd "$build"
timeout 600 /usr/lib/wine/wine64 ./mirelund_windows_tests.exe
status=$?
/usr/lib/wine/wineserver -k 2> /dev/null || true
exit $status
