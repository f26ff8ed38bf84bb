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
# A Windows Installer package as vendors make them with WiX, for the tests of the msi kind.
packages="$build/windows/test-packages"
mkdir -p "$packages"
(cd "$root/tests/windows" && wixl -o "$packages/verb.msi" verb.wxs) || exit 1
# And an NSIS installer with its own uninstall entry, for the nsis kind.
(cd "$root/tests/windows" && makensis -V2 "-DOUT=$packages/verb-setup.exe" verb.nsi) || exit 1
# Installers that show a window without their own kind's switches: Inno Setup's and a WiX bundle's.
for kind in inno bundle; do
    (cd "$root/tests/windows" && makensis -V2 "-DOUT=$packages/verb-$kind.exe" "verb-$kind.nsi") || exit 1
done
# The NSIS installer in a tar, bare and in each compressor vendors use.
tar -C "$packages" -cf "$packages/verb-setup.tar" verb-setup.exe || exit 1
for compressor in gzip xz bzip2 zstd; do
    tar -C "$packages" "--$compressor" -cf "$packages/verb-setup.tar.$compressor" verb-setup.exe || exit 1
done
cd "$build/windows"
# The accessibility tree needs windows on a display; tests/windows/app_under_wine.sh runs it on one.
without_display=--gtest_filter=-WindowsAccessibility.*
# Run once: a hang is a failure to mend, named by the last test the program began.
timeout 600 /usr/lib/wine/wine64 ./mirelund_windows_tests.exe "$without_display"
status=$?
[[ $status == 124 ]] && echo "The Windows test program hung under Wine in the test it began last (above)."
/usr/lib/wine/wineserver -k 2> /dev/null || true
exit $status
