#!/usr/bin/env bash
# The editor's resident memory in its window under Xvfb: kolva on the sdl front end, its VmRSS
# and VmHWM (the peak) from /proc once the window showed and drew, over the sample picture and
# then on the 256-colour screen. Rounds of fresh starts; the medians are reported as
# "memory LABEL: MB (target: at most T MB)".
# Usage: bench/kolva_memory.sh [BUILD_DIR] [ROUNDS]   (needs Xvfb and xdotool: scripts/setup)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$root/build}" && pwd)/bin
rounds=${2:-5} target=40

[[ -x $bin/kolva && -x $bin/pc98 ]] || { echo "build kolva and pc98 first (scripts/build)"; exit 2; }
source "$root/tests/tools/xvfb_session.sh"
begin_sample_session "$bin" "$root/samples"
start_xvfb

kb_of() { awk -v k="$1:" '$1 == k { print $2 }' "/proc/$kolva_pid/status"; }
median_mb() { sort -n "$1" | awk '{ v[NR] = $1 } END { printf "%.1f\n", v[int((NR + 1) / 2)] / 1024 }'; }
measure() {  # measure LABEL: the rounds on the machine as it is
    rm -f "$work/rss" "$work/peak"
    for ((r = 0; r < rounds; ++r)); do
        (cd "$work" && exec "$bin/kolva" "-m$work" colours.kcf) >"$work/kolva.out" 2>&1 &
        kolva_pid=$!
        id=$(wait_for_window 'kolva - colours\.kcf') || { echo "no kolva window appeared"; cat "$work/kolva.out"; exit 2; }
        # The editor has drawn its screen once it waits for input with its window shown: the
        # pointer's first move is answered only then.
        xdotool mousemove --window "$id" 100 100 >/dev/null
        sleep 1
        kb_of VmRSS >>"$work/rss"
        kb_of VmHWM >>"$work/peak"
        kill "$kolva_pid"
        wait "$kolva_pid" 2>/dev/null || true
        kolva_pid=""
    done
    echo "memory resident in its window$1: $(median_mb "$work/rss") MB (target: at most $target MB)"
    echo "memory resident in its window$1, peak: $(median_mb "$work/peak") MB (target: at most $target MB)"
}
measure ""

# A palette file of 256 colours, a ramp: the driver takes it, and the machine the 256-colour
# screen with it.
{
    printf 'KiSS\x10\x18\x00\x00\x00\x01\x01\x00'
    head -c 20 /dev/zero
    for ((i = 0; i < 256; ++i)); do printf "\\x$(printf %02x $i)\\x$(printf %02x $((255 - i)))\\x$(printf %02x $((i / 2)))"; done
} >"$work/ramp256.kcf"
"$bin/pc98" hue98 "$work/ramp256.kcf"
"$bin/pc98" info | grep -q "screen: 256 colours" || { echo "no 256-colour screen"; exit 2; }
measure " on the 256-colour screen"
