#!/usr/bin/env bash
# Builds and runs the benchmarks; prints one line per figure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" curl
"$root/scripts/build.sh" -DMIRELUND_BENCHMARKS=ON
"$root/build/bench/download_bench" "${DOWNLOAD_MIB:-512}"
