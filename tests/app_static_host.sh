#!/usr/bin/env bash
# A vendor's store on a plain static web host: the demo content served by nginx, its catalogue
# signed with the real minisign tool. The real app takes the catalogue (and its signature), asks
# again with the ETag and gets a 304 on Refresh, refuses the catalogue once it is changed without
# being signed again (the list and the cache unchanged), and installs a plug-in from the host.
# Screenshots go to $TEST_ARTIFACTS/static-host.
# Usage: app_static_host.sh APP TEST-BINARY DEMO-CONTENT
source "$(dirname "$0")/lib.sh"
app=$1 tests=$2 content=$3
begin_test static-host
command -v minisign > /dev/null || fail "minisign is not installed (scripts/deps.sh installs it)"
command -v nginx > /dev/null || [[ -x /usr/sbin/nginx ]] || fail "nginx is not installed (scripts/deps.sh installs it)"
nginx=$(command -v nginx || echo /usr/sbin/nginx)

demo=$tmp/demo
data="$demo/config/Mirelund Audio"
mkdir -p "$data" "$demo/runtime" && chmod 700 "$demo/runtime"
touch "$demo/.mirelund-demo"
export XDG_CONFIG_HOME=$demo/config XDG_RUNTIME_DIR=$demo/runtime HOME=$demo

# A free loopback port for the host.
for _ in $(seq 50); do
    port=$((20000 + RANDOM % 20000))
    (echo > "/dev/tcp/127.0.0.1/$port") 2> /dev/null || break
done
base="http://127.0.0.1:$port"

# The site, as a vendor uploads it: the files, and the catalogue with absolute addresses of them.
site=$tmp/site
mkdir -p "$site/api"
cp -r "$content/files" "$site/files"
sed -E -e "s#\"(linux|windows)\": \"([^\"]+\\.(zip|sh|exe))\"#\"\\1\": \"$base/files/\\2\"#g" \
    -e "s#\"image\": \"([^\"]+)\"#\"image\": \"$base/files/\\1\"#g" "$content/catalog.json" > "$site/api/catalog"
grep -q "\"linux\": \"$base/files/" "$site/api/catalog" || fail "the catalogue's addresses were not rewritten"

# The vendor's key pair and signature, made by the tool itself.
minisign -G -W -p "$tmp/store.pub" -s "$tmp/store.key" > /dev/null || fail "minisign -G"
minisign -S -s "$tmp/store.key" -m "$site/api/catalog" -t "issued 1" > /dev/null || fail "minisign -S"
[[ -s $site/api/catalog.minisig ]] || fail "no signature file"

# nginx in one process with a configuration of its own: no daemon, no user switch, every file in tmp.
cat > "$tmp/nginx.conf" << EOF
daemon off;
master_process off;
pid $tmp/nginx.pid;
error_log $tmp/nginx-error.log;
events {}
http {
    access_log $tmp/access.log;
    client_body_temp_path $tmp/nginx-body;
    proxy_temp_path $tmp/nginx-proxy;
    fastcgi_temp_path $tmp/nginx-fastcgi;
    uwsgi_temp_path $tmp/nginx-uwsgi;
    scgi_temp_path $tmp/nginx-scgi;
    types { application/zip zip; image/png png; }
    default_type application/octet-stream;
    gzip on;
    gzip_types application/json;
    gzip_min_length 64;
    server {
        listen 127.0.0.1:$port;
        root $site;
        location /api/ { types {} default_type application/json; }
    }
}
EOF
"$nginx" -p "$tmp" -c "$tmp/nginx.conf" 2> "$tmp/nginx-start.log" & pids+=($!)
waitFor "nginx to answer" bash -c "echo > /dev/tcp/127.0.0.1/$port" 2> /dev/null
: > "$tmp/access.log"
# What the host answered: the status of each request for path, in order; and the bytes it sent.
answers() { awk -v p="$1" '$7 == p { printf "%s ", $9 }' "$tmp/access.log"; }
sent() { awk -v p="$1" '$7 == p { print $10; exit }' "$tmp/access.log"; }

printf '%s' "$base" > "$data/server.txt"
cp "$tmp/store.pub" "$data/trusted-keys.txt"

start_private_display 140 || fail "no X server could be started"
read_layout "$content/catalog.json"
click() { xdotool mousemove --window "$wid" ${at[$1]} click 1; }
shot() { sleep 0.3; import -window "$wid" "$shots/$1.png"; }
statusRed() {
    import -window "$wid" "$tmp/now.png" \
        && grep -qi 'FF4D4D' <<< "$(convert "$tmp/now.png" -crop 700x44+0+636 -format %c histogram:info:-)"
}

"$app" & pids+=($!)
waitFor "the app's window" find_app_window
waitFor "the catalogue" test -f "$data/Cache/catalog.json"
sleep 1
[[ $(answers /api/catalog) == "200 " ]] || fail "the catalogue was answered: $(answers /api/catalog)"
[[ $(answers /api/catalog.minisig) == "200 " ]] || fail "the signature was answered: $(answers /api/catalog.minisig)"
(($(sent /api/catalog) < $(stat -c %s "$site/api/catalog") / 2)) || fail "the catalogue did not come compressed"
statusRed && fail "the signed catalogue was refused"
shot 01-catalogue

# Refresh: the host answers 304, the signature is not fetched again, nothing is red.
cache=$(sha256sum < "$data/Cache/catalog.json")
click refresh
waitFor "a second catalogue request" test "$(answers /api/catalog)" == "200 304 "
sleep 1
[[ $(answers /api/catalog.minisig) == "200 " ]] || fail "the signature was fetched again for a 304"
statusRed && fail "a 304 was reported as a failure"
shot 02-not-modified

# The vendor changes the catalogue and forgets to sign it again: refused, list and cache kept.
sed -i 's/Lush halls/Lush HALLS/' "$site/api/catalog"
click refresh
waitFor "the refusal in the status line" statusRed
[[ $(answers /api/catalog) == "200 304 200 " ]] || fail "the changed catalogue was answered: $(answers /api/catalog)"
[[ $(sha256sum < "$data/Cache/catalog.json") == "$cache" ]] || fail "the unsigned catalogue replaced the cache"
grep -q "Lush HALLS" "$data/Cache/catalog.json" && fail "the changed text reached the cache"
shot 03-changed-refused

# Signed again, it is taken; then a plug-in installs from the host, its checksum checked.
minisign -S -s "$tmp/store.key" -m "$site/api/catalog" -t "issued 2" > /dev/null || fail "minisign -S again"
click refresh
waitFor "the re-signed catalogue in the cache" grep -q "Lush HALLS" "$data/Cache/catalog.json"
click card0.main
waitFor "the install record" test -f "$data/Installed/aurora.txt"
[[ $(cat "$data/Installed/aurora.txt") == "1.4.2" ]] || fail "the record holds '$(cat "$data/Installed/aurora.txt")'"
[[ -f "$demo/plug-ins/Aurora Reverb.lv2/manifest.ttl" ]] || fail "the demo installer left no bundle"
[[ $(answers /files/AuroraReverb-1.4.2-linux.zip) == "200 " ]] || fail "the download was answered: $(answers /files/AuroraReverb-1.4.2-linux.zip)"
sleep 1
shot 04-installed
echo "PASS: a signed catalogue from nginx, a 304 on Refresh, a changed one refused, an install from the host"
