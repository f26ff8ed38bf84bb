#!/usr/bin/env bash
# Builds everything with ThreadSanitizer into build-tsan/ and runs the GoogleTest suite under it.
# A data race anywhere in the app, the service or the tests fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRELUND_TSAN=ON -DMIRELUND_TESTS=ON \
    -DMIRELUND_DEVSTORE=ON > /dev/null
cmake --build "$root/build-tsan" -j"$(nproc)" --target mirelund_tests
# One suppression: what the GLib libraries (GLib, GObject, GIO) do themselves; the desktop
# notifier's thread runs GLib's loop. They are not built with ThreadSanitizer and their locks are
# futexes it cannot see, so their own allocations and locks look like races. Our code is checked
# everywhere. The file is readable by the children started as another user, who read these options
# too.
suppressions=$(mktemp /tmp/mirelund-tsan-XXXXXX)
trap 'rm -f "$suppressions"' EXIT
printf 'called_from_lib:%s\n' libglib-2.0.so.0 libgobject-2.0.so.0 libgio-2.0.so.0 > "$suppressions"
chmod 644 "$suppressions"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$suppressions"
cd "$root/build-tsan"
xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" ./tests/mirelund_tests
