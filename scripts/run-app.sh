#!/usr/bin/env bash
# Installs what is missing, builds, and starts Mirelund Audio.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" -DMIRELUND_TESTS=OFF
exec "$root/build/MirelundAudio_artefacts/Release/Mirelund Audio"
