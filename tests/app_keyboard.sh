#!/usr/bin/env bash
# The keyboard is never lost, as a person finds it with real key presses on the real app (a devstore
# with the demo content, a private X server with a window manager): right after the start, after
# an install started from the keyboard turns its button grey, in release notes opened from a card's
# menu, after a second launch brings the window forward, and down through cards that are built only
# as a small window's grid scrolls to them. Screenshots go to $TEST_ARTIFACTS/keyboard.
# Usage: app_keyboard.sh APP DEVSTORE TEST-BINARY DEMO-CONTENT
source "$(dirname "$0")/lib.sh"
app=$1 devstore=$2 tests=$3 content=$4
begin_test keyboard
start_demo_store

start_private_display 260 || fail "no X server could be started"

read_layout "$content/catalog.json"

# The first card's main button as a small image: it is there while the grid shows the card, and
# its ring shows while it has the keyboard.
read -r bx by <<< "${at[card0.main]}"
face() { import -window "$wid" "$tmp/now.png" && convert "$tmp/now.png" -crop "130x50+$((bx - 65))+$((by - 25))" "$tmp/$1.png"; }
same() { [[ $(compare -metric AE "$tmp/$1.png" "$tmp/$2.png" null: 2>&1) == 0 ]]; }
shot() { sleep 0.3; import -window "$wid" "$shots/$1.png"; }
# A search that matches nothing empties the grid; Escape in the field brings the cards back.
keysReach() {
    xdotool key ctrl+f && sleep 0.2 && xdotool type --delay 30 zzz && sleep 0.5
    face searched
    same shown searched && return 1
    shot "$1"
    xdotool key Escape && sleep 0.5
    face cleared
    same shown cleared
}

# Presses Tab until the first card's button region changes: its ring (or its neighbour's) shows.
tabToFirstCard() {
    for _ in $(seq 30); do
        xdotool key Tab && sleep 0.2
        face tabbed
        same shown tabbed || return 0
    done
    return 1
}

"$app" & apid=$!; pids+=("$apid")
waitFor "the app's window" find_app_window
waitFor "the catalogue" test -f "$data/Cache/catalog.json"
sleep 1
xdotool mousemove 1500 900 # out of the way: no hover highlight
sleep 0.3
face shown

# 1. Right after the start, nothing clicked: the keys reach the view.
keysReach 01-start-search || fail "right after the start, Ctrl+F and typing did not reach the search"

# 2. Tab to the first card's Install (its ring shows) and press Return: the button goes grey once
#    installed, and the keyboard still works.
tabToFirstCard || fail "Tab never reached the first card's button"
shot 02-install-has-the-keyboard
xdotool key Return
waitFor "the install record" test -f "$data/Installed/aurora.txt"
sleep 1
face shown # now a grey "Installed"
shot 03-installed
keysReach 04-after-install-search || fail "after the install from the keyboard, the keys no longer reached the view"

# 3. Release notes opened from the card's menu by mouse while the search field has the keyboard:
#    typing stays in the sheet, and one Escape closes it.
read -r mx my <<< "${at[card0.more]}"
xdotool key ctrl+f && sleep 0.2
xdotool mousemove --window "$wid" "$mx" "$my" click 1
sleep 0.6
xdotool key Down Down Return # "Reinstall 1.4.2", then "What's new in 1.4.2"
sleep 0.6
shot 05-notes-open
xdotool type --delay 30 abc
sleep 0.3
xdotool key Escape
sleep 0.5
xdotool mousemove 1500 900
sleep 0.3
face afterNotes
same shown afterNotes || fail "typing into the open release notes reached the grid behind them, or one Escape did not close them"
shot 06-notes-closed

# 3b. The keyboard comes back where it left: from the search field, Shift+Tab twice reaches
#     "Log in / Mirelund ID"; Return opens its sheet, Escape closes it, and Return opens it again.
xdotool key ctrl+f && sleep 0.2 && xdotool key shift+Tab && sleep 0.2 && xdotool key shift+Tab && sleep 0.2
xdotool key Return && sleep 0.6
import -window "$wid" "$tmp/signInOpen.png"
xdotool key Escape && sleep 0.5
import -window "$wid" "$tmp/signInClosed.png"
# The open sheet covers most of the window (a blinking caret is a few pixels).
sheetShows() { (($(compare -metric AE "$tmp/$1.png" "$tmp/signInClosed.png" null: 2>&1) > 20000)); }
sheetShows signInOpen || fail "Return on Log in / Mirelund ID did not open its sheet, or Escape did not close it"
xdotool key Return && sleep 0.6
import -window "$wid" "$tmp/signInAgain.png"
shot 06b-sign-in-opened-again
sheetShows signInAgain || fail "after Escape closed the sign-in sheet, Return did not reach Log in / Mirelund ID again"
xdotool key Escape && sleep 0.5

# 4. Another window takes the keyboard; a second launch brings the app forward, and the keys reach it.
xmessage -center "another window" & other=$!; pids+=("$other")
sleep 1
xdotool search --name "xmessage" windowactivate --sync 2>/dev/null || true
sleep 0.5
"$app" > /dev/null 2>&1
sleep 1
keysReach 07-after-second-launch || fail "after a second launch, the keys did not reach the window"
# 5. Return on a card itself opens its details; Escape returns to the grid with the keyboard on that
#    card, so the next Tab reaches its button.
tabToFirstCard || fail "Tab never reached the first card's button again"
xdotool key shift+Tab Return
sleep 0.6
shot 08-details-from-the-keyboard
face details
same shown details && fail "Return on the card did not open its details"
xdotool key Escape
sleep 0.5
face back
same shown back || fail "Escape did not bring the grid back"
xdotool key Tab && sleep 0.3
face tabbedAgain
same shown tabbedAgain && fail "after the details, the keyboard was not on the card"
shot 09-back-on-the-card

# 6. The password can be read before it is sent: the Show button after the field, pressed from the
#    keyboard, turns the dots into the letters.
read -r ax ay <<< "${at[account]}"
xdotool mousemove --window "$wid" "$ax" "$ay" click 1
sleep 0.6
read -r px py <<< "${at[form.password]}"
field() { import -window "$wid" "$tmp/now.png" && convert "$tmp/now.png" -crop "300x36+$((px - 205))+$((py - 18))" "$tmp/$1.png"; } # the text starts at the left
xdotool type --delay 30 "user@example.com"
xdotool key Tab && xdotool type --delay 30 "letters1" && sleep 0.3
field hidden
xdotool key Tab Return
sleep 0.3
field revealed
shot 10-password-shown
same hidden revealed && fail "the Show button, pressed from the keyboard, did not show the password"
xdotool key Escape
sleep 0.5

# 7. A window too small for all the cards to be built at once (one column, under two rows in sight):
#    from the first card's button, Tab walks down through every card, the grid building and
#    scrolling as it goes, and Return on the last card's button installs its product (the oldest,
#    last in the "Recent" order).
xdotool key ctrl+f && sleep 0.2 # from the search field, a known place
tabToFirstCard || fail "Tab never reached the first card's button before the window shrank"
xdotool windowsize "$wid" 720 520
waitFor "the window at 720 x 520" find_app_window 720x520
sleep 0.5
shot 11-small-window
# From the first card's menu (its button is grey: up to date): each card is a stop, then its button
# and its menu, but Prism EQ's button is grey too (not for Linux). Ten reach Northgate's button.
for _ in $(seq 10); do xdotool key Tab && sleep 0.2; done
shot 12-on-the-last-card
xdotool key Return
waitFor "Return on the last card's button to install its product" test -f "$data/Installed/northgate.txt"
shot 13-last-card-installed
echo "PASS: the keyboard reached the app at the start, after a keyboard install, around the notes, after a second launch, into and out of the details, shows the password, and walks to a card built as the grid scrolls"
