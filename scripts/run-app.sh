#!/usr/bin/env bash
# Installs what is missing, builds, and starts the Mirelund Audio demo: the development store on
# 127.0.0.1 with the demo catalogue, and the app with a demo data folder of its own (your real data
# folder is never touched). Closing the app stops the store.
#
#   scripts/run-app.sh               the demo
#   scripts/run-app.sh --real-store  the app against the real store, with your own data folder
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" --run
"$root/scripts/build.sh" -DMIRELUND_TESTS=OFF
app="$root/build/MirelundAudio_artefacts/Release/Mirelund Audio"

if [[ ${1:-} == --real-store ]]; then
    exec "$app"
fi

demo="$root/build/demo"
mkdir -p "$demo/config/Mirelund Audio" "$demo/store-data" "$demo/home" "$demo/runtime"
chmod 700 "$demo/runtime"
touch "$demo/.mirelund-demo" # demo installers install only below this folder

# Files come at 500 kB/s, so a download of the demo's few megabytes can be watched and cancelled.
"$root/build/devstore/devstore" --content "$root/build/demo-content" --data "$demo/store-data" \
    --port "${DEMO_PORT:-0}" --files-rate "${DEMO_FILES_RATE:-500}" > "$demo/store-address" &
store=$!
stop_store() { kill $store 2>/dev/null; wait $store 2>/dev/null || true; }
trap stop_store EXIT
for _ in $(seq 100); do [[ -s $demo/store-address ]] && break; sleep 0.05; done
address=$(head -n 1 "$demo/store-address")
[[ -n $address ]] || { echo "The development store did not start." >&2; exit 1; }
printf '%s' "$address" > "$demo/config/Mirelund Audio/server.txt"
# The demo store signs its catalogue; the demo app trusts its key and no other.
cp "$demo/store-data/store-key.pub" "$demo/config/Mirelund Audio/trusted-keys.txt"
echo "Demo store at $address; demo data in $demo"

# Two products start out installed at older versions, so the demo shows updates and Update all.
records="$demo/config/Mirelund Audio/Installed"
if [[ ! -d $records ]]; then
    mkdir -p "$records"
    printf '1.3.0' > "$records/aurora.txt"
    printf '2.0' > "$records/tapeline.txt"
fi

# The demo runs its own copy of the app, which the demo's app update replaces with the next version;
# each run of this script starts again from the app as built.
mkdir -p "$demo/app"
cp "$app" "$demo/app/Mirelund Audio"

# The demo's app installer asks for the app to be started again once it has closed.
rm -f "$demo/restart-app"
while :; do
    status=0
    # Bundles placed for everyone (by a demo run as root) stay in the demo's folder as well.
    XDG_CONFIG_HOME="$demo/config" XDG_RUNTIME_DIR="$demo/runtime" HOME="$demo/home" \
        MIRELUND_ALL_USERS_PLUGIN_ROOT="$demo/all-users" "$demo/app/Mirelund Audio" || status=$?
    [[ -f $demo/restart-app ]] || break
    rm -f "$demo/restart-app"
    sleep 1 # the installer finishes its work
done
trap - EXIT
stop_store
exit $status
