#!/usr/bin/env bash
# The sdl front end without a display: pc98 show, and kolva asked for a window, end at once with
# a message and a non-zero status instead of waiting for ever on a window no one sees.
# Usage: sdl_without_display.sh BIN_DIR WORK_DIR.
set -uo pipefail
bin=$1 work=$2
rm -rf "$work" && mkdir -p "$work"
export PC98_MACHINE=$work/machine.img
unset PC98_INPUT PC98_SNAPSHOT DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
failed=0
expect_refused() {
    local what=$1
    shift
    timeout 20 "$@" >"$work/out" 2>&1
    local status=$?
    if [[ $status -eq 124 ]]; then
        echo "$what waited for a window no one sees"
        failed=1
    elif [[ $status -eq 0 ]]; then
        echo "$what succeeded without a display"
        failed=1
    elif ! grep -q "no display" "$work/out"; then
        echo "$what gave no message about the display:"
        cat "$work/out"
        failed=1
    fi
}
"$bin/pc98" reset || exit 1
"$bin/pc98" hue98 || exit 1
expect_refused "pc98 show" env -u PC98_DISPLAY "$bin/pc98" show
if [[ -x $bin/kolva ]]; then
    cd "$work" && expect_refused "kolva on PC98_DISPLAY=sdl" env PC98_DISPLAY=sdl "$bin/kolva" "-m$work"
fi
exit $failed
