#!/usr/bin/env bash
# Builds and runs every benchmark; prints one line per figure. Each comparison runs both sides in
# the same run. Sizes can be set: DOWNLOAD_MIB, UNPACK_MIB, UNPACK_FILES, INSTALL_MIB, IDLE_SECONDS.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" curl unzip xdotool nginx-light
"$root/scripts/build.sh" -DMIRELUND_BENCHMARKS=ON > /dev/null
bench="$root/build/bench"
xvfb-run -a "$bench/catalogue_bench"
"$bench/download_bench" "${DOWNLOAD_MIB:-512}"
"$bench/unpack_bench" "${UNPACK_MIB:-256}" "${UNPACK_FILES:-4000}"
"$bench/install_bench" "${INSTALL_MIB:-256}"
"$bench/polling_bench"
xvfb-run -a -s "-screen 0 1600x1000x24" "$root/bench/app_figures.sh" \
    "$root/build/MirelundAudio_artefacts/Release/Mirelund Audio" "$bench/minimal_window" "${IDLE_SECONDS:-60}"
