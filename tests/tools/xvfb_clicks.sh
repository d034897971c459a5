#!/usr/bin/env bash
# kolva in a real window under Xvfb, driven as a desktop user and their tools drive it:
# xdotool clicks with no pause between press and release raise the red level of a selected
# cell once each, also two within one frame; Ctrl+Z and Ctrl+Y undo and redo; Ctrl+S saves;
# and nothing of the machine's text screen reaches kolva's standard output or error.
# Every step is checked in the colour file that Ctrl+S writes: the script waits for the file to
# show what it should, and a file that never does is the failure.
# Usage: xvfb_clicks.sh BIN_DIR SAMPLES_DIR WORK_DIR. Exit 77: skipped (no kolva or no Xvfb).
set -euo pipefail
bin=$(cd "$1" && pwd) samples=$(cd "$2" && pwd) work=$3
here=$(cd "$(dirname "$0")" && pwd)

source "$here/xvfb_session.sh"
begin_kolva_window_test "$bin" "$samples" "$work" Xvfb xdotool
export PC98_SCALE=2
colours=$work/colours.kcf

start_xvfb
# -m keeps kolva's state file in the work folder, so the main window opens where it always does.
(cd "$work" && exec "$bin/kolva" "-m$work" colours.kcf) >"$work/kolva.out" 2>"$work/kolva.err" &
kolva_pid=$!
window=$(wait_for_window "kolva - colours\.kcf") || { echo "no kolva window appeared"; cat "$work/kolva.err"; exit 1; }
xdotool windowfocus --sync "$window" 2>/dev/null || true

fail() {
    echo "$1"
    echo "--- kolva's standard error:"
    cat "$work/kolva.err"
    exit 1
}
# The colour file is KISS/GS at 24 bits: entry 1 of set 0 (red level 1) starts at byte 32 + 3,
# red first.
red() { od -An -tu1 -j35 -N1 "$colours" | tr -d ' '; }
# Ctrl+S until the saved file passes the test given; each save replaces the file.
save_until() {
    local what=$1
    shift
    for _ in $(seq 200); do
        kill -0 "$kolva_pid" 2>/dev/null || fail "kolva ended while waiting for: $what"
        xdotool key ctrl+s
        sleep 0.1
        "$@" && return 0
    done
    fail "never saved: $what (red is $(red))"
}
# Window pixels of a screen pixel at the window's scale.
scale=2
move_to() { xdotool mousemove --window "$window" $(($1 * scale)) $(($2 * scale)); }

# The title names the colour file once it is loaded and the mouse is reset, just before the loop
# opens the main window: the clicks from here on reach it. A save of a bank with no change
# writes nothing, so the file shows the levels as loaded until the first click.
before=$(red)
red_is() { [[ $(red) -eq $1 ]]; }
main_x=352 main_y=40                                                      # the client area
cell_x=$((main_x + 2 + 12 * 1 + 6)) cell_y=$((main_y + 57 + 14 * 1 + 6)) # set 0, entry 1
red_x=$((main_x + 1 + 8)) red_y=$((main_y + 1 + 8))

# xdotool's click presses and releases at once, within one frame.
move_to "$cell_x" "$cell_y"
xdotool click 1
move_to "$red_x" "$red_y"
xdotool click 1
save_until "one click raises red by one level" red_is $((before + 17))

xdotool click --repeat 2 --delay 1 1
save_until "two quick clicks raise it by two more" red_is $((before + 3 * 17))

xdotool key ctrl+z
save_until "Ctrl+Z takes the last click back" red_is $((before + 2 * 17))
xdotool key ctrl+y
save_until "Ctrl+Y makes it again" red_is $((before + 3 * 17))

xdotool key Escape
wait_for_kolva_end
[[ $status -eq 0 ]] || fail "kolva ended with status $status"
[[ $(red) -eq $((before + 3 * 17)) ]] || fail "the final save lost the levels"

clear=$'\e[2J'
for stream in out err; do
    if grep -qF "$clear" "$work/kolva.$stream"; then
        fail "kolva's standard $stream holds the text screen's clear"
    fi
done
echo "red of set 0, entry 1: $before -> $(red)"
