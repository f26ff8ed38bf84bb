#!/bin/sh
# Demo app installer: puts Mirelund Audio @VERSION@ in the place of the app the demo runs (app/ in
# the demo folder), records that it ran, and asks the demo to start the app again once this one has
# closed. It writes nothing outside the demo folder.
set -eu
dir=$(cd "$(dirname "$0")" && pwd)
while [ "$dir" != "/" ] && [ ! -f "$dir/.mirelund-demo" ]; do dir=$(dirname "$dir"); done
[ -f "$dir/.mirelund-demo" ] || exit 3
next="@NEXT_APP@"
if [ -d "$dir/app" ] && [ -x "$next" ]; then
    cp "$next" "$dir/app/Mirelund Audio.new"
    mv -f "$dir/app/Mirelund Audio.new" "$dir/app/Mirelund Audio"
fi
printf 'Mirelund Audio @VERSION@ installer ran\n' > "$dir/app-update-installed.txt"
: > "$dir/restart-app"
