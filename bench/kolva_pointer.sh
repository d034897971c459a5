#!/usr/bin/env bash
# The editor's processor time in its window under Xvfb while the pointer moves over the picture
# (xdotool, continuously, for 8 s) and while it sits idle (8 s), with the presents made during
# the motion counted from its SDL calls. Rounds of both; medians are reported, each as
# "ratio LABEL: VALUE (target: at most T)", a share of one core.
# Usage: bench/kolva_pointer.sh [BUILD_DIR] [ROUNDS]   (needs Xvfb and xdotool: scripts/setup)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-3}
bin=$build/bin seconds=8

[[ -x $bin/kolva && -x $bin/pc98 ]] || { echo "build kolva and pc98 first (scripts/build)"; exit 2; }
cmake --build "$build" --target sdl_calls >/dev/null
calls_library=$(find "$build/tests/tools" -name 'libsdl_calls.so' | head -n 1)
source "$root/tests/tools/xvfb_session.sh"
begin_sample_session "$bin" "$root/samples"
unset PC98_SCALE
log=$work/calls.log

start_xvfb 1600x1000
# Idle turns are not logged: a line a retrace would cost more than the turn itself.
(cd "$work" && SDL_CALLS_LOG=$log SDL_CALLS_IDLE=0 LD_PRELOAD=$calls_library \
    exec "$bin/kolva" "-m$work" colours.kcf) >"$work/kolva.out" 2>&1 &
kolva_pid=$!
window=$(wait_for_window "kolva - colours\.kcf") || { echo "no kolva window appeared"; cat "$work/kolva.out"; exit 2; }
# Settled: a second without a present.
last=-1
while [[ $(grep -c '^present' "$log" || true) != "$last" ]]; do
    last=$(grep -c '^present' "$log" || true)
    sleep 1
done

# One xdotool for the whole motion: over the doll at scale 2, a step every 10 ms.
motion=()
for ((i = 0; i < seconds * 100; ++i)); do
    motion+=(mousemove --window "$window" $((2 * (40 + i % 200))) $((2 * (60 + (i * 7) % 300))) sleep 0.01)
done
# Nanoseconds on a processor of all of kolva's threads: exact, where the clock ticks of
# /proc/PID/stat only sample a program that wakes briefly each retrace.
ticks() { cat /proc/"$kolva_pid"/task/*/schedstat | awk '{ ns += $1 } END { printf "%d\n", ns }'; }
share() {  # nanoseconds over seconds, as a share of one core
    awk -v t="$1" -v s="$2" 'BEGIN { printf "%.4f\n", t / 1e9 / s }'
}
presents() { grep -c '^present' "$log" || true; }
for ((r = 0; r < rounds; ++r)); do
    p0=$(presents) t0=$(ticks) s0=$EPOCHREALTIME
    xdotool "${motion[@]}"
    t1=$(ticks) s1=$EPOCHREALTIME
    share $((t1 - t0)) "$(awk -v a="$s0" -v b="$s1" 'BEGIN { print b - a }')" >>"$work/moving"
    echo $(($(presents) - p0)) >>"$work/presents"
    sleep 1  # the last motion taken
    t0=$(ticks)
    sleep "$seconds"
    share $(($(ticks) - t0)) "$seconds" >>"$work/idle"
done
median() { sort -g "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "ratio kolva with the pointer moving over the picture / one core: $(median "$work/moving") (target: at most 0.05)"
echo "ratio kolva presents while the pointer moves for ${seconds} s: $(median "$work/presents") (target: at most 0)"
echo "ratio kolva idle in its window / one core: $(median "$work/idle") (target: at most 0.005)"
