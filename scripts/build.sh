#!/usr/bin/env bash
# Configures and builds everything into build/ (kept between runs, so rebuilds are incremental).
# Every option a script of this repository sets is given a value here each time, so a build never
# keeps one that an earlier command chose: what follows on the command line overrides it. Without
# options, the build is as a vendor ships it (a package needs the vendor's store key).
#   MIRELUND_BUILD_DIR=FOLDER   another build folder
#   MIRELUND_CONFIGURE_ONLY=1   configure, build nothing
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MIRELUND_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DMIRELUND_WARNINGS_AS_ERRORS=ON \
    -DMIRELUND_TESTS=ON -DMIRELUND_BENCHMARKS=OFF -DMIRELUND_PACKAGE_WITHOUT_STORE_KEY=OFF "$@"
[[ ${MIRELUND_CONFIGURE_ONLY:-} == 1 ]] || cmake --build "$build" -j"$(nproc)"
