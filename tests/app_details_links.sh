#!/usr/bin/env bash
# A product's links open in the browser as a person clicks them on the real app: a click on its
# card opens the details, a click on a link hands its address, exactly as the catalogue gives it, to
# xdg-open (a stand-in that writes down what it was given), never through a shell. The catalogue's
# support link carries a command substitution that a shell would run; a plain http link is not shown.
# The same links open from the keyboard: Tab to them and Return.
# Screenshots go to $TEST_ARTIFACTS/details-links.
# Usage: app_details_links.sh APP DEVSTORE TEST-BINARY DEMO-CONTENT
source "$(dirname "$0")/lib.sh"
app=$1 devstore=$2 tests=$3 demo_content=$4
begin_test details-links

# The demo content with Aurora's links changed as a hostile store might.
content=$tmp/content
cp -r "$demo_content" "$content"
hostile="https://support.example.com/\$(touch\${IFS}$tmp/shell-ran)?a=\`touch\${IFS}$tmp/shell-ran\`"
python3 - "$content/catalog.json" "$hostile" << 'PY'
import json, sys
path, hostile = sys.argv[1], sys.argv[2]
catalogue = json.load(open(path))
for product in catalogue["products"]:
    if product["id"] == "aurora":
        product["links"] = {"homepage": "https://aurora.example.com/", "manual": "http://aurora.example.com/manual",
                            "support": hostile}
json.dump(catalogue, open(path, "w"))
PY
start_demo_store

mkdir -p "$tmp/bin"
cat > "$tmp/bin/xdg-open" << SH
#!/bin/sh
for a in "\$@"; do printf '%s\n' "\$a"; done >> "$tmp/opened"
SH
chmod +x "$tmp/bin/xdg-open"

start_private_display 360 || fail "no X server could be started"
read_layout "$content/catalog.json"
[[ -n ${at[details.link1]:-} && -z ${at[details.link2]:-} ]] || fail "the details do not show two links"

PATH="$tmp/bin:$PATH" "$app" > "$tmp/app.out" 2>&1 & pids+=($!)
waitFor "the app's window" find_app_window
waitFor "the catalogue" test -f "$data/Cache/catalog.json"
sleep 1

click() { read -r x y <<< "${at[$1]}"; xdotool mousemove --window "$wid" "$x" "$y" click 1; }
opened() { [[ $(wc -l < "$tmp/opened" 2> /dev/null || echo 0) -ge $1 ]]; }

click card0
sleep 0.5
import -window "$wid" "$shots/01-details.png"

click details.link0
waitFor "the homepage handed to xdg-open" opened 1
[[ $(sed -n 1p "$tmp/opened") == "https://aurora.example.com/" ]] || fail "Homepage opened $(sed -n 1p "$tmp/opened")"

click details.link1
waitFor "the support page handed to xdg-open" opened 2
[[ $(sed -n 2p "$tmp/opened") == "$hostile" ]] || fail "Support opened $(sed -n 2p "$tmp/opened"), not $hostile"
sleep 0.5
[[ ! -e $tmp/shell-ran ]] || fail "a shell ran the command in the support link's address"
[[ $(wc -l < "$tmp/opened") == 2 ]] || fail "xdg-open was given more than the address: $(cat "$tmp/opened")"

# From the keyboard: back to the grid and into the details again, the keyboard on the main button;
# Tab past More reaches the homepage, Return opens it; Tab and Return the support page.
xdotool key --clearmodifiers Escape
sleep 0.3
click card0
sleep 0.5
xdotool key --clearmodifiers Tab Tab Return
waitFor "the homepage opened from the keyboard" opened 3
[[ $(sed -n 3p "$tmp/opened") == "https://aurora.example.com/" ]] || fail "Tab, Tab, Return opened $(sed -n 3p "$tmp/opened")"
xdotool key --clearmodifiers Tab Return
waitFor "the support page opened from the keyboard" opened 4
[[ $(sed -n 4p "$tmp/opened") == "$hostile" ]] || fail "Tab, Return opened $(sed -n 4p "$tmp/opened")"
import -window "$wid" "$shots/02-keyboard.png"
sleep 0.5
[[ ! -e $tmp/shell-ran ]] || fail "a shell ran the command in the support link's address"

# With no browser to take it, xdg-open ends with a failure (3: no tool for it): the app says so and
# offers the address; Shift+Tab from Close to "Copy address" and Return puts it on the clipboard.
command -v xclip > /dev/null || fail "xclip is not installed (scripts/deps.sh installs it)"
cat > "$tmp/bin/xdg-open" << SH
#!/bin/sh
for a in "\$@"; do printf '%s\n' "\$a"; done >> "$tmp/opened"
exit 3
SH
click details.link0
waitFor "the homepage handed to the failing xdg-open" opened 5
sleep 1
import -window "$wid" "$shots/03-no-browser.png"
xdotool key --clearmodifiers shift+Tab Return
copied() { [[ $(xclip -o -selection clipboard 2> /dev/null) == "https://aurora.example.com/" ]]; }
waitFor "the address on the clipboard" copied
import -window "$wid" "$shots/04-copied.png"
echo "PASS: the details' links went to xdg-open as they stand, by click and by keyboard; the plain http link was not shown; with no browser the address was offered and copied"
