#!/usr/bin/env bash
# The keyboard keeps its place, as a person finds it with real keys and clicks on the real app (a
# devstore with the demo content, a private X server with openbox): arrow keys, Home and End move
# between the cards of a grid of three columns; after Update all from the keyboard, the ring is on
# the card it updates first, not back at the start; after the Remove question, answered from the
# keyboard, it is on the card the question was about; and a double-click on the question's button
# is one click, which opens nothing beneath it. Screenshots go to $TEST_ARTIFACTS/keyboard-place.
# Usage: app_keyboard_keeps_its_place.sh APP DEVSTORE TEST-BINARY DEMO-CONTENT
source "$(dirname "$0")/lib.sh"
app=$1 devstore=$2 tests=$3 content=$4
begin_test keyboard-place
start_demo_store
# Two products installed at older versions, so Update all has work.
mkdir -p "$data/Installed"
printf '1.3.0' > "$data/Installed/aurora.txt"
printf '2.0' > "$data/Installed/tapeline.txt"

start_private_display 300 || fail "no X server could be started"
# Wide enough for three columns.
export MIRELUND_LAYOUT_SIZE=1500x900
read_layout "$content/catalog.json"
unset MIRELUND_LAYOUT_SIZE

# The cards in the grid's order (rows, then columns) and which of them shows the keyboard's ring.
mapfile -t order < <(for name in "${!at[@]}"; do
    [[ $name =~ ^card[0-9]+$ ]] && { read -r x y <<< "${at[$name]}"; echo "$y $x $name"; }
done | sort -n -k1,1 -k2,2 | awk '{print $3}')
((${#order[@]} >= 4)) || fail "the demo grid has fewer than four cards"
read -r y0 <<< "$(cut -d' ' -f2 <<< "${at[${order[0]}]}")"
columns=0
for card in "${order[@]}"; do [[ $(cut -d' ' -f2 <<< "${at[$card]}") == "$y0" ]] && columns=$((columns + 1)); done
((columns == 3)) || fail "the grid has $columns columns, not three"

crop() { # card, image name
    read -r x y <<< "${at[$1]}"; read -r w h <<< "${at[$1.size]}"
    convert "$tmp/now.png" -crop "${w}x${h}+$((x - w / 2))+$((y - h / 2))" "$tmp/$2.png"
}
snap() { import -window "$wid" "$tmp/now.png"; }
differs() { [[ $(compare -metric AE "$tmp/$1.png" "$tmp/$2.png" null: 2>&1) != 0 ]]; }
# The card (in grid order) whose frame differs from its look without the keyboard; "none" else.
ringed() {
    snap
    local i
    for i in "${!order[@]}"; do
        crop "${order[$i]}" "now-$i"
        differs "plain-$i" "now-$i" && { echo "$i"; return; }
    done
    echo none
}
shot() { sleep 0.3; import -window "$wid" "$shots/$1.png"; }
# Each card's look without the keyboard: the search field has it, the pointer is away.
baseline() {
    xdotool mousemove 1590 990 && xdotool key ctrl+f && sleep 0.5
    snap
    local i
    for i in "${!order[@]}"; do crop "${order[$i]}" "plain-$i"; done
}

"$app" > "$tmp/app.out" 2>&1 & pids+=($!)
waitFor "the app's window" find_app_window
waitFor "the catalogue" test -f "$data/Cache/catalog.json"
xdotool windowsize "$wid" 1500 900
waitFor "the window at its new size" find_app_window 1500x900
sleep 1
baseline

# 1. Tab to the first card, then the arrows: Right, Down (a row of three), End, Home, Left at the edge.
for _ in $(seq 30); do
    xdotool key Tab && sleep 0.2
    [[ $(ringed) == none ]] || break
done
[[ $(ringed) == 0 ]] || fail "Tab from the search reached card $(ringed) first, not the first card"
last=$((${#order[@]} - 1))
down=$((1 + columns > last ? last : 1 + columns))
for step in "Right 1" "Down $down" "End $last" "Home 0" "Left 0" "Up 0"; do
    read -r key want <<< "$step"
    xdotool key "$key" && sleep 0.4
    got=$(ringed)
    [[ $got == "$want" ]] || { shot "arrow-$key"; fail "$key put the keyboard on card $got, not $want"; }
done
shot 01-arrows

# 2. Update all from the keyboard: Tab from the search field to it, Return; the keyboard goes to the
#    card of the first product it updates, and the next Tab goes on from there.
read -r ux uy <<< "${at[updateAll]}"
button() { convert "$tmp/now.png" -crop "120x30+$((ux - 60))+$((uy - 15))" "$tmp/$1.png"; }
xdotool key ctrl+f && sleep 0.4 && snap && button update-plain
reached=""
for _ in $(seq 12); do
    xdotool key Tab && sleep 0.2 && snap && button update-now
    differs update-plain update-now && { reached=yes; break; }
done
[[ -n $reached ]] || fail "Tab from the search never reached Update all"
shot 02-update-all-has-the-keyboard
xdotool key Return
sleep 0.8
got=$(ringed)
shot 03-after-update-all
[[ $got != none ]] || fail "after Update all from the keyboard, no card has the keyboard"
waitFor "both updates" bash -c "[[ \$(cat '$data/Installed/aurora.txt') != 1.3.0 && \$(cat '$data/Installed/tapeline.txt') != 2.0 ]]"

baseline # the cards now say "Up to date"
[[ $(ringed) == none ]] || fail "with the keyboard in the search field, card $(ringed) still looks as if it had it"

# 3. The Remove question from the keyboard: the first card's "..." by Tab and Return, Remove... by
#    the arrows, Escape (Cancel); the ring is back on that card or its button, not at the start.
for _ in $(seq 30); do xdotool key Tab && sleep 0.2; [[ $(ringed) == none ]] || break; done
[[ $(ringed) == 0 ]] || fail "Tab from the search reached card $(ringed) first, not the first card"
xdotool key Tab && sleep 0.2 # its "..." (its grey "Up to date" takes no keyboard)
xdotool key Return && sleep 0.6
xdotool key Up Return && sleep 0.6 # the last item: Remove...
shot 04-remove-question
xdotool key Escape && sleep 0.6
got=$(ringed)
shot 05-after-the-question
[[ $got == 0 ]] || fail "after the Remove question, the keyboard went to card $got, not the card it was about"

# 4. A double-click on the question's Cancel is one click: the question closes and the card that
#    lay beneath the button does not open its details.
read -r cx cy <<< "${at[remove.cancel]}"
beneath=""
for i in "${!order[@]}"; do
    read -r x y <<< "${at[${order[$i]}]}"; read -r w h <<< "${at[${order[$i]}.size]}"
    ((cx > x - w / 2 && cx < x + w / 2 && cy > y - h / 2 && cy < y + h / 2)) && beneath=$i
done
[[ -n $beneath ]] || fail "no card lies beneath the question's Cancel, so a double-click there proves nothing"
baseline
read -r mx my <<< "${at[${order[0]}.more]}"
xdotool mousemove --window "$wid" "$mx" "$my" click 1 && sleep 0.6
xdotool key Up Return && sleep 0.6
shot 06-question-by-mouse
xdotool mousemove --window "$wid" "$cx" "$cy" click --repeat 2 --delay 90 1
sleep 1
xdotool mousemove 1590 990 && xdotool key ctrl+f && sleep 0.5
shot 07-after-double-click
snap
# (The first card's "..." opened the menu, and may still show the pointer's last visit.)
for i in "${!order[@]}"; do
    ((i == 0)) && continue
    crop "${order[$i]}" "after-$i"
    differs "plain-$i" "after-$i" && fail "after a double-click on Cancel, card $i looks different: the details opened, or the question stayed"
done
echo "PASS: arrows, Home and End moved between cards of three columns; Update all and the Remove question left the keyboard on their card; a double-click on the question's button was one click"
