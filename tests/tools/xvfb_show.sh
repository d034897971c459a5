#!/usr/bin/env bash
# pc98 show under Xvfb: a window titled pc98 shows the screen through the palette, every pixel
# scaled to a sharp PC98_SCALE x PC98_SCALE block, and Escape closes it; then the same on the
# 256-colour screen.
# Usage: xvfb_show.sh BIN_DIR SAMPLES_DIR WORK_DIR TEST_PICTURES SCREEN256_IMAGE. Exit 77:
# skipped (no Xvfb).
set -euo pipefail
bin=$(cd "$1" && pwd) samples=$(cd "$2" && pwd) work=$3 pictures=$4 make_image=$5
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: skipped"; exit 77; }
done
source "$here/xvfb_session.sh"
show_pid=""
cleanup() {
    [[ -n $show_pid ]] && kill "$show_pid" 2>/dev/null || true
    stop_xvfb
}
trap cleanup EXIT

rm -rf "$work" && mkdir -p "$work" && work=$(cd "$work" && pwd)
export PC98_MACHINE=$work/machine.img PC98_SCALE=2
unset PC98_DISPLAY PC98_INPUT PC98_SNAPSHOT
"$bin/pc98" reset
"$bin/pc98" hue98 "$samples/doll.png"
"$bin/pc98" load "$samples/doll.png"

# Whether WINDOW comes to show EXPECTED scaled 2 x 2, captured into CAPTURE: the window shows the
# screen once its first picture arrives.
comes_to_show() {
    local window=$1 expected=$2 capture=$3
    for _ in $(seq 100); do
        import -window "$window" "$capture"
        "$pictures" scaled "$expected" "$capture" 2 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

start_xvfb
"$bin/pc98" show >"$work/show.out" 2>&1 &
show_pid=$!
window=$(wait_for_window pc98) || { echo "no pc98 window appeared"; cat "$work/show.out"; exit 1; }
comes_to_show "$window" "$samples/doll.png" "$work/window.png" ||
    { echo "the window does not show the screen"; exit 1; }
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key Escape
wait "$show_pid" && status=0 || status=$?
show_pid=""
[[ $status -eq 0 ]] || { echo "pc98 show ended with status $status"; cat "$work/show.out"; exit 1; }

# The packed screen.
"$make_image" "$PC98_MACHINE" "$work/expected256.png"
"$bin/pc98" show >"$work/show256.out" 2>&1 &
show_pid=$!
window=$(wait_for_window pc98) || { echo "no pc98 window appeared"; cat "$work/show256.out"; exit 1; }
comes_to_show "$window" "$work/expected256.png" "$work/window256.png" ||
    { echo "the window does not show the 256-colour screen"; exit 1; }
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key Escape
wait "$show_pid" && status=0 || status=$?
show_pid=""
[[ $status -eq 0 ]] || { echo "pc98 show ended with status $status"; cat "$work/show256.out"; exit 1; }
echo "pc98 show: the window showed both screens at 2x and closed on Escape"
