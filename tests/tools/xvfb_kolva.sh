#!/usr/bin/env bash
# kolva in a real window under Xvfb: xdotool clicks a cell of the first colour set and the red
# button, takes a screenshot and presses Escape; the saved colour file must hold the raised red.
# Usage: xvfb_kolva.sh BIN_DIR SAMPLES_DIR WORK_DIR SDL_CALLS_LIBRARY.
# Exit 77: skipped (no kolva or no Xvfb).
set -euo pipefail
bin=$(cd "$1" && pwd) samples=$(cd "$2" && pwd) work=$3 calls_library=$4
here=$(cd "$(dirname "$0")" && pwd)

source "$here/xvfb_session.sh"
begin_kolva_window_test "$bin" "$samples" "$work" Xvfb xdotool import
export PC98_SCALE=2
calls_log=$work/calls.log
: >"$calls_log"

start_xvfb
# -m keeps kolva's state file in the work folder, so the main window opens where it always does.
(cd "$work" && SDL_CALLS_LOG=$calls_log LD_PRELOAD=$calls_library \
    exec "$bin/kolva" "-m$work" colours.kcf) >"$work/kolva.out" 2>&1 &
kolva_pid=$!
window=$(wait_for_window "kolva - colours\.kcf") || { echo "no kolva window appeared"; cat "$work/kolva.out"; exit 1; }
wait_settled

scale=2
main_x=352 main_y=40                                  # the main window's client area
cell_x=$((main_x + 2 + 12 * 3 + 6)) cell_y=$((main_y + 57 + 14 * 1 + 6))  # set 0, entry 3
red_x=$((main_x + 1 + 8)) red_y=$((main_y + 1 + 8))
click() {
    xdotool mousemove --window "$window" $(($1 * scale)) $(($2 * scale))
    wait_idle 2
    xdotool mousedown 1
    wait_idle 2  # seen by a poll, and released long before a repeat
    xdotool mouseup 1
    wait_idle 2
}
click "$cell_x" "$cell_y"
click "$red_x" "$red_y"
import -window "$window" "$work/kolva_window.png"
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key Escape

wait_for_kolva_end
[[ $status -eq 0 ]] || { echo "kolva ended with status $status"; cat "$work/kolva.out"; exit 1; }

# The colour file is KISS/GS at 24 bits: entry 3 of set 0 starts at byte 32 + 9, red first.
before=$(od -An -tu1 -j41 -N1 "$samples/doll.kcf" | tr -d ' ')
after=$(od -An -tu1 -j41 -N1 "$work/colours.kcf" | tr -d ' ')
echo "red of set 0, entry 3: $before -> $after; screenshot $work/kolva_window.png"
[[ $after -eq $((before + 17)) ]] || { echo "the red level was not raised by one"; exit 1; }
[[ -s $work/kolva_window.png ]] || { echo "no screenshot"; exit 1; }
