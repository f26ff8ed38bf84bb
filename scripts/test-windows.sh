#!/usr/bin/env bash
# Builds the half of the app that does not draw for Windows with MinGW-w64, with its Windows tests,
# and runs them under Wine. Called by scripts/test.sh; needs the packages scripts/deps.sh installs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-windows"
cmake -S "$root/windows" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" > /dev/null
cmake --build "$build" -j"$(nproc)"
export WINEPREFIX="$build/wine-prefix" WINEDEBUG=-all
cd "$build"
/usr/lib/wine/wine64 ./mirelund_windows_tests.exe
