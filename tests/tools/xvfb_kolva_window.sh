#!/usr/bin/env bash
# kolva's window under Xvfb, its SDL calls logged: no OpenGL driver is loaded; the pointer
# moving over the picture presents nothing; after a resize the picture is centred at scale 1, and
# clicks on a cell and on the red button raise that level in the saved colour file.
# Usage: xvfb_kolva_window.sh BIN_DIR SAMPLES_DIR WORK_DIR SDL_CALLS_LIBRARY.
# Exit 77: skipped (no kolva or no Xvfb).
set -euo pipefail
bin=$(cd "$1" && pwd) samples=$(cd "$2" && pwd) work=$3 calls_library=$4
here=$(cd "$(dirname "$0")" && pwd)

source "$here/xvfb_session.sh"
begin_kolva_window_test "$bin" "$samples" "$work" Xvfb xdotool
unset PC98_SCALE
calls_log=$work/calls.log
: >"$calls_log"

start_xvfb 1600x1000
# -m keeps kolva's state file in the work folder, so the main window opens where it always does.
(cd "$work" && SDL_CALLS_LOG=$calls_log LD_PRELOAD=$calls_library \
    exec "$bin/kolva" "-m$work" colours.kcf) >"$work/kolva.out" 2>&1 &
kolva_pid=$!
window=$(wait_for_window "kolva - colours\.kcf") || { echo "no kolva window appeared"; cat "$work/kolva.out"; exit 1; }
wait_settled

failed=0
# Xvfb offers no direct rendering: SDL's own renderer draws the window, and no OpenGL driver
# is loaded.
if grep -qE '_dri\.so|libGLX_mesa' "/proc/$kolva_pid/maps"; then
    echo "an OpenGL driver was loaded under Xvfb"
    failed=1
fi
presents=$(count_calls present)
for i in $(seq 0 199); do  # over the doll, at scale 2
    xdotool mousemove --window "$window" $((2 * (40 + i))) $((2 * (60 + i % 120 + i / 2)))
done
wait_idle 5
moved=$(($(count_calls present) - presents))
echo "presents while the pointer moved over the picture: $moved"
[[ $moved -eq 0 ]] || failed=1

# 1000 x 700 holds the screen once, centred: its pixel (x, y) is at (180 + x, 150 + y).
presents=$(count_calls present)
xdotool windowsize "$window" 1000 700
for _ in $(seq 600); do (($(count_calls present) > presents)) && break; sleep 0.05; done
read -r width height < <(xdotool getwindowgeometry "$window" | awk '/Geometry/ { sub("x", " ", $2); print $2 }')
[[ $width -eq 1000 && $height -eq 700 ]] || { echo "the window is ${width}x$height after the resize"; failed=1; }
click() {
    xdotool mousemove --window "$window" $((180 + $1)) $((150 + $2))
    wait_idle 2
    xdotool mousedown 1
    wait_idle 2  # seen by a poll, and released long before a repeat
    xdotool mouseup 1
    wait_idle 2
}
main_x=352 main_y=40                                                      # the main window
click $((main_x + 2 + 12 * 3 + 6)) $((main_y + 57 + 14 * 1 + 6))          # set 0, entry 3
click $((main_x + 1 + 8)) $((main_y + 1 + 8))                             # red up
xdotool key --window "$window" Escape 2>/dev/null || true  # the window may close at the press
wait_for_kolva_end
[[ $status -eq 0 ]] || { echo "kolva ended with status $status"; cat "$work/kolva.out"; exit 1; }

# The colour file is KISS/GS at 24 bits: entry 3 of set 0 starts at byte 32 + 9, red first.
before=$(od -An -tu1 -j41 -N1 "$samples/doll.kcf" | tr -d ' ')
after=$(od -An -tu1 -j41 -N1 "$work/colours.kcf" | tr -d ' ')
echo "after the resize, red of set 0, entry 3: $before -> $after"
[[ $after -eq $((before + 17)) ]] || { echo "the clicks missed"; failed=1; }
exit $failed
