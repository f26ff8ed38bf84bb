#!/usr/bin/env bash
# Configures and builds everything into build/ (kept between runs, so rebuilds are incremental).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DMIRELUND_WARNINGS_AS_ERRORS=ON "$@"
cmake --build "$root/build" -j"$(nproc)"
