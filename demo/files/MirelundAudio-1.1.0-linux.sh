#!/bin/sh
# Demo app installer: records that the new app was "installed" in the demo's own folder and asks the
# demo to start the app again once this one has closed.
set -eu
dir=$(cd "$(dirname "$0")" && pwd)
while [ "$dir" != "/" ] && [ ! -f "$dir/.mirelund-demo" ]; do dir=$(dirname "$dir"); done
[ -f "$dir/.mirelund-demo" ] || exit 3
printf 'Mirelund Audio 1.1.0 installer ran\n' > "$dir/app-update-installed.txt"
: > "$dir/restart-app"
