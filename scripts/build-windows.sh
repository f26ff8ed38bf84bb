#!/usr/bin/env bash
# Builds the Windows app ("Mirelund Audio.exe"), its test program and its installer into
# build-windows/ with MinGW-w64, on the Windows libraries that scripts/windows-deps.sh builds (or
# reuses). It needs the packages scripts/deps.sh installs. As scripts/build.sh, it states every option
# a script sets: without options the setup is as a vendor ships it, refused without a store key.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deps=$("$root/scripts/windows-deps.sh" | tail -n1)
cmake -S "$root" -B "$root/build-windows" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DMIRELUND_WARNINGS_AS_ERRORS=ON -DMIRELUND_WINDOWS_DEPS="$deps" \
    -DMIRELUND_PACKAGE_WITHOUT_STORE_KEY=OFF "$@" > /dev/null
cmake --build "$root/build-windows" -j"$(nproc)"
