#!/usr/bin/env bash
# A user who is not root installs a product with the real app: pkexec asks polkit, and a polkit rule
# of the test's own allows that user to run programs from the test's folder as root. Then, with the
# rule gone, the next install is refused and says it needs administrator rights, and a product whose
# installer can install for the user alone installs without any rule, run as that user. The test starts
# its own system bus and polkit daemon, so it needs root, and it leaves a machine that already runs
# a system bus alone (exits 77, skipped). Screenshots go to $TEST_ARTIFACTS/install-as-user.
# Usage: app_install_as_user.sh APP STATIC-STORE TEST-BINARY
source "$(dirname "$0")/lib.sh"
app=$1 store=$2 tests=$3
[[ $(id -u) == 0 ]] || { echo "SKIP: needs root to start a system bus and a polkit daemon"; exit 77; }
polkitd=/usr/lib/polkit-1/polkitd
[[ -x $polkitd ]] && command -v pkexec > /dev/null && command -v dbus-daemon > /dev/null \
    || { echo "FAIL: pkexec, polkitd or dbus-daemon is missing"; exit 1; }
if [[ -S /run/dbus/system_bus_socket ]] && dbus-send --system --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.GetId > /dev/null 2>&1; then
    echo "SKIP: a system bus already runs here; this test starts its own and leaves a running one alone"
    exit 77
fi

begin_test install-as-user
chmod 755 "$tmp" # the other user reaches the app's copy and the store's files here
rule=/etc/polkit-1/rules.d/49-mirelund-test-$$.rules
on_exit 'rm -f "$rule"'
on_exit '[[ -s $tmp/dbus.pid ]] && kill "$(cat "$tmp/dbus.pid")" 2> /dev/null'
on_exit 'rm -f /run/dbus/pid /run/dbus/system_bus_socket'
trap 'exit 1' INT TERM # so that the rule and the daemons go then too

# The system bus and polkit, as a desktop has them.
mkdir -p /run/dbus && rm -f /run/dbus/pid
dbus-daemon --system --fork --print-pid > "$tmp/dbus.pid" || fail "the system bus did not start"
"$polkitd" --no-debug > "$tmp/polkitd.log" 2>&1 & pids+=($!)
waitFor "polkit on the system bus" dbus-send --system --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.PolicyKit1
# Only the user nobody, only pkexec, only programs below this test's folder, and only for the next
# five minutes: should this script be killed before it removes the rule, the rule ends by itself.
deadline=$(( ($(date +%s) + 300) * 1000 ))
cat > "$rule" << RULE
polkit.addRule(function (action, subject) {
    if (action.id == "org.freedesktop.policykit.exec" && subject.user == "nobody"
        && action.lookup("program").indexOf("$tmp/") == 0 && Date.now() < $deadline)
        return polkit.Result.YES;
});
RULE
sleep 1 # polkit reads the rules folder anew when it changes

# The store: two products whose installers write down who ran them.
mkdir -p "$tmp/site/api" "$tmp/site/files" "$tmp/ran"
chmod 777 "$tmp/ran"
start_static_store "$tmp/site"
for id in alpha bravo charlie; do
    printf '#!/bin/sh\n{ id -u; echo "$*"; } > "%s/ran/%s"\n' "$tmp" "$id" > "$tmp/site/files/$id.sh"
done
# Delta is a Debian package, made here, which the package tool installs.
package=mirelund-test-delta
on_exit 'dpkg --purge "$package" > /dev/null 2>&1'
dpkg --purge "$package" > /dev/null 2>&1 || true
mkdir -p "$tmp/deb/DEBIAN" "$tmp/deb/usr/share/$package"
printf 'Package: %s\nVersion: 1.0-1\nArchitecture: all\nMaintainer: Tests <tests@example.invalid>\nDescription: a plug-in the tests install\n' \
    "$package" > "$tmp/deb/DEBIAN/control"
echo 1.0 > "$tmp/deb/usr/share/$package/delta.txt"
dpkg-deb --root-owner-group --build "$tmp/deb" "$tmp/site/files/delta.deb" > /dev/null || fail "dpkg-deb made no package"
# Echo is plug-in bundles (Debian's mda plug-ins under a name of the test's own) for everyone only,
# which the app's own helper places.
echo_bundle=mirelund-test-mda.lv2
on_exit 'rm -rf "/usr/local/lib/lv2/$echo_bundle"'
rm -rf "/usr/local/lib/lv2/$echo_bundle"
mkdir -p "$tmp/echo"
cp -r /usr/lib/lv2/mda.lv2 "$tmp/echo/$echo_bundle"
(cd "$tmp/echo" && zip -q -r "$tmp/site/files/echo.zip" "$echo_bundle")
# Charlie's installer can install for the user alone.
printf '{"products": [%s, %s, %s, %s, %s]}' \
    "{\"id\": \"alpha\", \"name\": \"Alpha\", \"version\": \"1.0\", \"downloads\": {\"linux\": \"http://127.0.0.1:$port/files/alpha.sh\"}}" \
    "{\"id\": \"bravo\", \"name\": \"Bravo\", \"version\": \"1.0\", \"downloads\": {\"linux\": \"http://127.0.0.1:$port/files/bravo.sh\"}}" \
    "{\"id\": \"charlie\", \"name\": \"Charlie\", \"version\": \"1.0\", \"userInstall\": true, \"downloads\": {\"linux\": \"http://127.0.0.1:$port/files/charlie.sh\"}}" \
    "{\"id\": \"delta\", \"name\": \"Delta\", \"version\": \"1.0\", \"installer\": {\"linux\": {\"type\": \"deb\", \"package\": \"$package\"}}, \"downloads\": {\"linux\": \"http://127.0.0.1:$port/files/delta.deb\"}}" \
    "{\"id\": \"echo\", \"name\": \"Echo\", \"version\": \"1.0\", \"userInstall\": false, \"installer\": {\"linux\": {\"type\": \"bundles\", \"bundles\": [\"$echo_bundle\"]}}, \"downloads\": {\"linux\": \"http://127.0.0.1:$port/files/echo.zip\"}}" \
    > "$tmp/site/api/catalog"

read_layout "$tmp/site/api/catalog"
[[ -n ${at[card2.main]:-} ]] || fail "no layout for the third card"

# The app as nobody, from a copy that user can reach, with a data folder of its own.
cp "$app" "$tmp/mirelund-audio" && chmod 755 "$tmp/mirelund-audio"
data="$tmp/nobody/config/Mirelund Audio"
mkdir -p "$data"
printf 'http://127.0.0.1:%s' "$port" > "$data/server.txt"
chown -R 65534:65534 "$tmp/nobody"
start_private_display 300 || fail "no X server could be started"
# Everyone's own plug-in folders, as the helper (through pkexec) sees them too.
setpriv --reuid=65534 --regid=65534 --clear-groups env -u XDG_RUNTIME_DIR -u MIRELUND_ALL_USERS_PLUGIN_ROOT \
    HOME="$tmp/nobody" XDG_CONFIG_HOME="$tmp/nobody/config" "$tmp/mirelund-audio" & pids+=($!)
waitFor "the app's window" find_app_window
waitFor "the catalogue" test -f "$data/Cache/catalog.json"
sleep 1

# Install: the installer runs as root, and the app, as nobody, records it.
xdotool mousemove --window "$wid" ${at[card0.main]} click 1
waitFor "the install record" test -s "$data/Installed/alpha.txt"
[[ $(head -n 1 "$tmp/ran/alpha") == 0 ]] || fail "the installer ran as user $(head -n 1 "$tmp/ran/alpha"), not as root"
[[ $(stat -c %u "$data/Installed/alpha.txt") == 65534 ]] || fail "the record does not belong to the user"
xdotool mousemove 1500 900
sleep 0.5
import -window "$wid" "$shots/01-installed-as-user.png"

# The package, through polkit: the package database has it, from outside the app, and so does the card.
xdotool mousemove --window "$wid" ${at[card3.main]} click 1
waitFor "the package's install record" test -s "$data/Installed/delta.txt"
[[ $(dpkg-query -W -f='${db:Status-Abbrev}${Version}' "$package" 2> /dev/null) == "ii 1.0-1" ]] \
    || fail "the package database does not have $package 1.0-1 installed"
[[ -f /usr/share/$package/delta.txt ]] || fail "the package's file is not in place"
xdotool mousemove 1500 900
sleep 0.5
import -window "$wid" "$shots/01b-package-installed.png"
# Removed from its menu (Remove... is its last item) and the question's Remove, by keys.
xdotool mousemove --window "$wid" ${at[card3.more]} click 1
sleep 1
xdotool key Up Return
sleep 1
import -window "$wid" "$shots/01c-package-removal-question.png"
xdotool key shift+Tab Return
waitFor "the package's record to go" test ! -e "$data/Installed/delta.txt"
[[ -z $(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2> /dev/null | grep '^ii') ]] \
    || fail "the package database still has $package installed"
[[ ! -e /usr/share/$package/delta.txt ]] || fail "the package's file is still there"

# Bundles for everyone: Install has the app's own helper, through polkit, place
# them in /usr/local/lib/lv2, where a real host finds them; Remove takes them away the same way.
# The window grows so that the fifth card is in sight.
overdrive=http://drobilla.net/plugins/mda/Overdrive
export MIRELUND_LAYOUT_SIZE=1000x900
read_layout "$tmp/site/api/catalog"
unset MIRELUND_LAYOUT_SIZE
echo_main=${at[card4.main]} echo_more=${at[card4.more]}
xdotool windowsize "$wid" 1000 900
waitFor "the window at its new size" find_app_window 1000x900
sleep 1
xdotool mousemove --window "$wid" $echo_main click 1
waitFor "the bundles' install record" test -s "$data/Installed/echo.txt"
! grep -qx 'scope: user' <(tr -d '\r' < "$data/Installed/echo.txt") || fail "the bundles were recorded as the user's own"
[[ -f /usr/local/lib/lv2/$echo_bundle/manifest.ttl ]] || fail "the bundle is not in /usr/local/lib/lv2"
[[ $(stat -c %u "/usr/local/lib/lv2/$echo_bundle/Overdrive.so") == 0 ]] || fail "the placed bundle is not root's"
env LV2_PATH=/usr/local/lib/lv2 lv2ls | grep -qx "$overdrive" || fail "lv2ls does not list what the helper placed"
xdotool mousemove 1500 900
sleep 0.5
import -window "$wid" "$shots/01e-bundles-for-everyone.png"
xdotool mousemove --window "$wid" $echo_more click 1
sleep 1
xdotool key Up Return
sleep 1
xdotool key shift+Tab Return
waitFor "the bundles' record to go" test ! -e "$data/Installed/echo.txt"
[[ ! -e /usr/local/lib/lv2/$echo_bundle ]] || fail "the helper left the bundle for everyone"
env LV2_PATH=/usr/local/lib/lv2 lv2ls | grep -qx "$overdrive" && fail "lv2ls still lists it after its removal"
xdotool windowsize "$wid" 1000 680
waitFor "the window at its first size" find_app_window
read_layout "$tmp/site/api/catalog"
sleep 1

# Without the rule there is no way to the administrator's password here: refused, and said so.
rm -f "$rule"
sleep 1
xdotool mousemove --window "$wid" ${at[card1.main]} click 1
sleep 4
xdotool mousemove 1500 900
sleep 0.5
import -window "$wid" "$shots/02-refused.png"
[[ ! -e $tmp/ran/bravo ]] || fail "the installer ran without polkit's leave"
[[ ! -e $data/Installed/bravo.txt ]] || fail "a refused install was recorded"
# The card keeps the failure in red, above its Try again.
read -r bx by <<< "${at[card1.main]}"
convert "$shots/02-refused.png" -crop "460x40+$((bx - 380))+$((by - 55))" "$tmp/line.png"
red=$(convert "$tmp/line.png" -fuzz 12% -fill white -opaque '#ff4d4d' -fill black +opaque white -format '%[fx:int(mean*w*h)]' info:)
((red > 30)) || fail "the card says nothing in red ($red pixels)"

# pkexec itself says why: polkit would let nobody in with a password, but no agent can ask for it.
cp "$tests" "$tmp/mirelund-tests" && chmod 755 "$tmp/mirelund-tests"
said=$(setpriv --reuid=65534 --regid=65534 --clear-groups env -u XDG_RUNTIME_DIR HOME="$tmp/nobody" \
    "$tmp/mirelund-tests" --run-elevated "$tmp/site/files/bravo.sh" --silent)
[[ $said == "result 5" ]] || fail "the start through the real pkexec without an agent gave $said, not 5 (no prompt)"

# A product that installs for the user alone needs no rule at all: its installer runs as nobody.
xdotool mousemove --window "$wid" ${at[card2.main]} click 1
waitFor "the per-user install record" test -s "$data/Installed/charlie.txt"
[[ $(head -n 1 "$tmp/ran/charlie") == 65534 ]] || fail "the per-user installer ran as user $(head -n 1 "$tmp/ran/charlie")"
[[ $(sed -n 2p "$tmp/ran/charlie") == "--silent --user" ]] || fail "the per-user installer got $(sed -n 2p "$tmp/ran/charlie")"
grep -qx 'scope: user' <(tr -d '\r' < "$data/Installed/charlie.txt") || fail "the record does not say it is the user's own"
xdotool mousemove 1500 900
sleep 0.5
import -window "$wid" "$shots/03-installed-for-the-user.png"
echo "PASS: nobody installed through polkit as root, a Debian package too (installed and removed by the package tool);"
echo "PASS: without leave the install was refused and said so;"
echo "PASS: a product for the user alone installed as nobody with --user and no polkit rule"
