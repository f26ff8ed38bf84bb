#!/bin/sh
# Demo installer: puts a placeholder plug-in bundle into the demo's own folder, never into the
# system. The demo folder is the nearest folder above this script that holds ".mirelund-demo".
set -eu
name="@NAME@"
version="@VERSION@"
# Run for everyone, it runs from the elevated side's own copy, which names where it was checked.
dir=$(cd "$(dirname "${MIRELUND_CHECKED_FROM:-$0}")" && pwd)
while [ "$dir" != "/" ] && [ ! -f "$dir/.mirelund-demo" ]; do dir=$(dirname "$dir"); done
if [ ! -f "$dir/.mirelund-demo" ]; then
    echo "This demo installer only installs into a Mirelund Audio demo folder." >&2
    exit 3
fi
# With --user it installs for the user alone, into the user's own LV2 folder (the demo's stand-in
# for ~/.lv2), and needs no administrator; else into the folder for everyone.
bundle="$dir/plug-ins/$name.lv2"
for argument in "$@"; do
    [ "$argument" = "--user" ] && bundle="$dir/home/.lv2/$name.lv2"
done
# With --uninstall the installer takes away what it put there.
for argument in "$@"; do
    if [ "$argument" = "--uninstall" ]; then
        rm -rf "$bundle"
        mkdir -p "$dir/plug-ins"
        printf '%s %s removed with arguments: %s\n' "$name" "$version" "$*" >> "$dir/plug-ins/install.log"
        exit 0
    fi
done
mkdir -p "$bundle" "$dir/plug-ins"
printf '# %s %s, a placeholder plug-in from the Mirelund Audio demo store\n' "$name" "$version" > "$bundle/manifest.ttl"
printf '%s %s installed with arguments: %s\n' "$name" "$version" "$*" >> "$dir/plug-ins/install.log"
