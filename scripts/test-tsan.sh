#!/usr/bin/env bash
# Builds everything with ThreadSanitizer into build-tsan/ and runs the GoogleTest suite under it.
# A data race anywhere in the app, the service or the tests fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRELUND_TSAN=ON -DMIRELUND_TESTS=ON \
    -DMIRELUND_DEVSTORE=ON > /dev/null
cmake --build "$root/build-tsan" -j"$(nproc)" --target mirelund_tests
# No suppressions: the suite runs clean. Children started as another user read these options too.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
cd "$root/build-tsan"
xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" ./tests/mirelund_tests
