#!/usr/bin/env bash
# The editor's resident memory in its window under Xvfb: kolva on the sdl front end, its VmRSS
# and VmHWM (the peak) from /proc once the window showed and drew. Rounds of fresh starts; the
# medians are reported as "memory LABEL: MB (target: at most T MB)".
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
median_mb() { sort -n "$1" | awk '{ v[NR] = $1 } END { printf "%.1f\n", v[int((NR + 1) / 2)] / 1024 }'; }
echo "memory resident in its window: $(median_mb "$work/rss") MB (target: at most $target MB)"
echo "memory resident in its window, peak: $(median_mb "$work/peak") MB (target: at most $target MB)"
