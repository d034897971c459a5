#!/usr/bin/env bash
# The size of pc98 show's window under Xvfb: the largest whole scale that fits the screen, or
# PC98_SCALE, never outside the screen; under a window manager (openbox) that gives the window a
# frame, the largest at which the window with its borders and title bar fits, the whole screen
# of the machine visible inside the frame; F11 switches full screen, the picture staying at a
# whole scale, centred on black.
# Usage: xvfb_window_size.sh BIN_DIR SAMPLES_DIR WORK_DIR TEST_PICTURES SDL_CALLS_LIBRARY.
# Exit 77: skipped (no Xvfb).
set -euo pipefail
bin=$(cd "$1" && pwd) samples=$(cd "$2" && pwd) work=$3 pictures=$4 calls_library=$5
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb xdotool import; do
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
geometry() {  # prints X Y WIDTH HEIGHT of the window
    xdotool getwindowgeometry "$window" | awk '/Position/ { split($2, p, ","); x = p[1]; y = p[2] }
        /Geometry/ { split($2, g, "x"); print x, y, g[1], g[2] }'
}
# Starts pc98 show on a screen of SIZE with PC98_SCALE=SCALE (empty: unset), under openbox with
# a third word.
open_window() {
    local size=$1 scale=$2
    start_xvfb "$size"
    if [[ -n ${3:-} ]]; then
        openbox --sm-disable >/dev/null 2>&1 &
        wm_pid=$!
        for _ in $(seq 200); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep "window id" >/dev/null && break
            sleep 0.05
        done
    fi
    : >"$log"
    (
        [[ -n $scale ]] && export PC98_SCALE=$scale
        SDL_CALLS_LOG=$log LD_PRELOAD=$calls_library exec "$bin/pc98" show
    ) >"$work/show.out" 2>&1 &
    show_pid=$!
    window=$(wait_for_window pc98) || { echo "no pc98 window appeared"; cat "$work/show.out"; exit 1; }
    settle
}
close_window() {
    xdotool key --window "$window" Escape 2>/dev/null || true  # the window may close at the press
    for _ in $(seq 200); do kill -0 "$show_pid" 2>/dev/null || break; sleep 0.05; done
    kill -0 "$show_pid" 2>/dev/null && fail "pc98 show did not end on Escape"
    wait "$show_pid" || fail "pc98 show ended with status $?"
    show_pid=""
    if [[ -n $wm_pid ]]; then
        kill "$wm_pid" 2>/dev/null || true
        wait "$wm_pid" 2>/dev/null || true
        wm_pid=""
    fi
    stop_xvfb
}
# The window's picture is the doll at SCALE, centred on black.
expect_picture() {
    import -window "$window" "$work/window.png"
    "$pictures" centred "$samples/doll.png" "$work/window.png" "$1" ||
        fail "$2: the window does not show the screen at scale $1, centred"
}

# screen | PC98_SCALE | window width and height
for case in "1024x768||640 400" "1600x1000||1280 800" "1600x1000|1|640 400" \
            "1600x1000|3|1600 1000"; do
    IFS='|' read -r size scale expected <<<"$case"
    open_window "$size" "$scale"
    read -r x y w h < <(geometry)
    screen_w=${size%x*} screen_h=${size#*x}
    label="on $size with PC98_SCALE=${scale:-(unset)}"
    echo "$label: window $w x $h at $x, $y"
    [[ "$w $h" == "$expected" ]] || fail "$label: the window is $w x $h, not ${expected/ / x }"
    ((x >= 0 && y >= 0 && x + w <= screen_w && y + h <= screen_h)) ||
        fail "$label: the window is not inside the screen"
    [[ -z $scale && $size == 1600x1000 ]] && expect_picture 2 "$label"
    close_window
done

if ! command -v openbox >/dev/null || ! command -v xprop >/dev/null ||
    ! command -v xwininfo >/dev/null || ! command -v convert >/dev/null; then
    echo "openbox or the X tools are missing: the frame and full screen not tried"
    exit $failed
fi

# The frame's left, right, top and bottom, once the window manager has put it on the window.
frame_of() {
    local extents
    for _ in $(seq 200); do
        extents=$(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ,)
        [[ -n $extents ]] && { echo "$extents"; return 0; }
        sleep 0.05
    done
    return 1
}
# screen | PC98_SCALE | the picture's scale
for case in "1280x800||1" "1600x1000||2" "1600x1000|1|1"; do
    IFS='|' read -r size scale expected <<<"$case"
    label="under openbox on $size with PC98_SCALE=${scale:-(unset)}"
    open_window "$size" "$scale" openbox
    read -r left right top bottom < <(frame_of) || { echo "$label: no frame"; exit 1; }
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
    close_window
done

# Full screen is the window manager's business: F11 asks one for it and again for the window.
open_window 1600x1000 "" openbox
for expected in "1600 1000" "1280 800"; do
    presents=$(grep -c '^present' "$log")
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool key F11
    for _ in $(seq 200); do
        read -r x y w h < <(geometry)
        [[ "$w $h" == "$expected" ]] && (($(grep -c '^present' "$log") > presents)) && break
        sleep 0.05
    done
    settle
    echo "F11: window $w x $h at $x, $y"
    [[ "$w $h" == "$expected" ]] || fail "F11 made the window $w x $h, not ${expected/ / x }"
    expect_picture 2 "F11 to $w x $h"
done
close_window
exit $failed
