#!/usr/bin/env bash
# SDL is loaded only by a program that opens a window: no program links it, and vintra, the host
# tool's commands other than show and kolva on the none front end never load it. Without the
# window library, show and a window are refused with a clear message and the rest still works.
# Usage: sdl_only_for_windows.sh BIN_DIR SAMPLES_DIR WORK_DIR.
set -uo pipefail
bin=$(cd "$1" && pwd) samples=$(cd "$2" && pwd) work=$3
rm -rf "$work" && mkdir -p "$work" && work=$(cd "$work" && pwd)
export PC98_MACHINE=$work/machine.img
unset PC98_DISPLAY PC98_INPUT PC98_SNAPSHOT PC98_SCALE SDL_VIDEODRIVER
failed=0
fail() { echo "$*"; failed=1; }

for program in vintra pc98 kolva; do
    [[ -x $bin/$program ]] || continue
    ldd "$bin/$program" | grep -i sdl && fail "$program links SDL"
done

# Runs a command under the dynamic loader's log; true when it loaded SDL.
loads_sdl() {
    LD_DEBUG=libs "$@" >"$work/out" 2>"$work/loader.log"
    grep -q 'libSDL2' "$work/loader.log"
}
"$bin/pc98" reset >/dev/null || fail "pc98 reset failed"
cp "$samples/doll.kcf" "$work/colours.kcf"
printf 'key esc\n' >"$work/escape.txt"
for command in "pc98 info" "pc98 reset" "pc98 hue98 $samples/doll.png" "pc98 load $samples/doll.png" \
               "pc98 snap $work/shot.png" "vintra -a -p0 $work/colours.kcf"; do
    read -r program args <<<"$command"
    # shellcheck disable=SC2086
    loads_sdl "$bin/$program" $args && fail "$command loaded SDL"
done
if [[ -x $bin/kolva ]]; then
    (cd "$work" && PC98_DISPLAY=none PC98_INPUT=$work/escape.txt loads_sdl "$bin/kolva" "-m$work") &&
        fail "kolva on the none front end loaded SDL"
fi
# The log shows SDL where a window is wanted (here there is no display for it).
loads_sdl env -u DISPLAY -u WAYLAND_DISPLAY "$bin/pc98" show ||
    fail "pc98 show did not load SDL: the loader's log shows nothing"

# The programs away from their window library.
mkdir -p "$work/alone/bin"
cp "$bin/pc98" "$work/alone/bin/"
[[ -x $bin/kolva ]] && cp "$bin/kolva" "$work/alone/bin/"
expect_refused() {
    local what=$1
    shift
    "$@" >"$work/out" 2>&1 && { fail "$what worked without the window library"; return; }
    grep -q "display sdl cannot start: its library cannot be loaded" "$work/out" ||
        fail "$what: no clear message: $(cat "$work/out")"
}
export DISPLAY=${DISPLAY:-:0}
expect_refused "pc98 show" "$work/alone/bin/pc98" show
"$work/alone/bin/pc98" info >"$work/out" 2>&1 || fail "pc98 info failed without the window library"
if [[ -x $work/alone/bin/kolva ]]; then
    (cd "$work" && PC98_DISPLAY=none PC98_INPUT=$work/escape.txt "$work/alone/bin/kolva" "-m$work") \
        >"$work/out" 2>&1 || fail "kolva on none failed without the window library: $(cat "$work/out")"
    (cd "$work" && expect_refused "kolva on sdl" env PC98_DISPLAY=sdl "$work/alone/bin/kolva" "-m$work")
fi
[[ $failed -eq 0 ]] && echo "SDL is loaded only for a window"
exit $failed
