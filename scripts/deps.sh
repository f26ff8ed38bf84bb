#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when any is missing.
# Usage: scripts/deps.sh [--run] [extra-package...]   (--run: only what building and running need)
set -euo pipefail

# What building and running the app need.
packages=(
    cmake g++ make pkg-config
    juce-modules-source   # JUCE 7 modules, its CMake package and juceaide
    patch                 # applies our patch to a copy of JUCE's window code
    libcurl4-openssl-dev  # transfers (also what JUCE's networking links)
    libarchive-dev        # unpacking installer archives
    libsodium-dev         # catalogue signatures
    libglib2.0-dev        # notifications through the desktop's session bus
    fonts-inter           # the embedded typeface
    libfontconfig-dev libfreetype-dev  # the system's fonts for characters it lacks
    libsqlite3-dev  # the development store of the demo
    xauth                 # for running on a display
    pkexec                # administrator rights for installers, for a user who is not root
)
# What the tests need on top: GoogleTest, openssl for a test certificate, a private X server with a
# window manager and the tools that drive it, the package checks, and the Windows half under Wine.
test_packages=(
    openssl               # certificates for the tests' own https server
    minisign              # the vendor's signing tool, whose signatures the app checks
    nginx-light           # a static web host for the store's files
    libgtest-dev
    xvfb openbox xdotool x11-utils imagemagick xclip
    dbus-daemon           # a session bus of the tests' own, for the notifications
    dpkg-dev file appstream
    g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest wine64
    autoconf automake libtool  # the Windows libraries, built from Debian's sources
    zip                   # archives the Windows app test serves
    xz-utils bzip2 zstd   # tar archives compressed as vendors compress them
    nsis                  # the Windows installer of the app
    wixl                  # Windows Installer packages, as vendors make them, for the Windows tests
    mda-lv2 lilv-utils    # real LV2 plug-ins, and a real host that finds and plays what the app placed
    osslsigncode          # its Authenticode signature, when a certificate is given
    fonts-dejavu-core     # system fonts with Hebrew, Arabic and an emoji, for the text tests
)
if [[ ${1:-} == --run ]]; then
    shift
else
    packages+=("${test_packages[@]}")
fi
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo=""
    [[ $(id -u) == 0 ]] || sudo="sudo"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
