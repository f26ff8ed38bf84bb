#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when any is missing.
# Usage: scripts/deps.sh [extra-package...]
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    juce-modules-source   # JUCE 7 modules, its CMake package and juceaide
    libcurl4-openssl-dev  # transfers (also what JUCE's networking links)
    libarchive-dev        # unpacking installer archives
    openssl               # certificates for the tests' own https server
    fonts-inter           # the embedded typeface
    libgtest-dev libcpp-httplib-dev
    libsqlite3-dev libsodium-dev  # the development store
    xvfb xauth openbox xdotool x11-utils imagemagick
    dpkg-dev file         # the Debian package and its checks
    g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest wine64  # the Windows half, under Wine
    "$@"
)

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
