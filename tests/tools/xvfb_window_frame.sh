#!/usr/bin/env bash
# pc98 show's window under a window manager (openbox) that gives it a frame: at the default scale
# the window with its borders and title bar lies inside the screen, and the whole screen of the
# machine is visible inside the frame, on a screen of 1280 x 800 (scale 1) and of 1600 x 1000
# (scale 2); PC98_SCALE keeps its scale where the frame fits.
# Usage: xvfb_window_frame.sh BIN_DIR SAMPLES_DIR WORK_DIR TEST_PICTURES SDL_CALLS_LIBRARY.
# Exit 77: skipped (no Xvfb, openbox or the X tools).
set -euo pipefail
bin=$(cd "$1" && pwd) samples=$(cd "$2" && pwd) work=$3 pictures=$4 calls_library=$5
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb xdotool import convert openbox xprop xwininfo; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: skipped"; exit 77; }
done
source "$here/xvfb_session.sh"
show_pid="" wm_pid=""
cleanup() {
    [[ -n $show_pid ]] && kill "$show_pid" 2>/dev/null || true
    [[ -n $wm_pid ]] && kill "$wm_pid" 2>/dev/null || true
    stop_xvfb
}
trap cleanup EXIT

rm -rf "$work" && mkdir -p "$work" && work=$(cd "$work" && pwd)
export PC98_MACHINE=$work/machine.img
unset PC98_DISPLAY PC98_INPUT PC98_SNAPSHOT PC98_SCALE
"$bin/pc98" reset
"$bin/pc98" hue98 "$samples/doll.png"
"$bin/pc98" load "$samples/doll.png"
log=$work/calls.log
failed=0
fail() { echo "$*"; failed=1; }

# Waits until the window has presented and then gone idle ten times: it shows what it will show.
settle() {
    for _ in $(seq 600); do
        [[ $(awk '/^present/ { idle = 0; shown = 1 } /^idle/ { ++idle }
                  END { print shown ? idle : 0 }' "$log") -ge 10 ]] && return 0
        sleep 0.05
    done
    fail "pc98 show never settled"
}
# The frame's left, right, top and bottom, once the window manager has put it on the window.
frame_of() {
    local extents
    for _ in $(seq 200); do
        extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ,)
        [[ -n $extents ]] && { echo "$extents"; return 0; }
        sleep 0.05
    done
    return 1
}

# screen | PC98_SCALE | the picture's scale
for case in "1280x800||1" "1600x1000||2" "1600x1000|1|1"; do
    IFS='|' read -r size scale expected <<<"$case"
    label="under openbox on $size with PC98_SCALE=${scale:-(unset)}"
    start_xvfb "$size"
    openbox --sm-disable >/dev/null 2>&1 &
    wm_pid=$!
    for _ in $(seq 200); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
        sleep 0.05
    done
    : >"$log"
    (
        [[ -n $scale ]] && export PC98_SCALE=$scale
        SDL_CALLS_LOG=$log LD_PRELOAD=$calls_library exec "$bin/pc98" show
    ) >"$work/show.out" 2>&1 &
    show_pid=$!
    window=$(wait_for_window pc98) || { echo "no pc98 window appeared"; cat "$work/show.out"; exit 1; }
    read -r left right top bottom < <(frame_of "$window") || { echo "$label: no frame"; exit 1; }
    settle
    read -r x y w h < <(xwininfo -id "$window" | awk '/Absolute upper-left X/ { x = $NF }
        /Absolute upper-left Y/ { y = $NF } /Width:/ { w = $NF } /Height:/ { h = $NF }
        END { print x, y, w, h }')
    screen_w=${size%x*} screen_h=${size#*x}
    echo "$label: window $w x $h at $x, $y in a frame of $left, $right, $top, $bottom"
    ((top > 0)) || fail "$label: openbox gave the window no title bar"
    ((x - left >= 0 && y - top >= 0 && x + w + right <= screen_w && y + h + bottom <= screen_h)) ||
        fail "$label: the window's frame does not fit the screen"
    # What the screen shows inside the frame is the machine's whole screen at the scale.
    import -window root "$work/root.png"
    convert "$work/root.png" -crop "${w}x$h+$x+$y" +repage "$work/inside.png"
    "$pictures" centred "$samples/doll.png" "$work/inside.png" "$expected" ||
        fail "$label: the screen inside the frame is not the machine's whole screen at scale $expected"
    xdotool key --window "$window" Escape 2>/dev/null || true
    wait "$show_pid" || fail "$label: pc98 show ended with status $?"
    show_pid=""
    kill "$wm_pid" 2>/dev/null || true
    wait "$wm_pid" 2>/dev/null || true
    wm_pid=""
    stop_xvfb
done
exit $failed
