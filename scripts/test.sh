#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under a private X server.
# Screenshots that tests take land in test-artifacts/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
# The repository's own packages are development packages: the store key list ships empty.
"$root/scripts/build.sh" -DMIRELUND_TESTS=ON -DMIRELUND_PACKAGE_WITHOUT_STORE_KEY=ON
export TEST_ARTIFACTS="$root/test-artifacts"
mkdir -p "$TEST_ARTIFACTS"
cd "$root/build"
# One test at a time: the tests share one X server, and keyboard focus is one per display.
xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" ctest --output-on-failure
