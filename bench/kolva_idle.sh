#!/usr/bin/env bash
# How much processor time the editor takes while it sits idle in its window: kolva on the sdl
# front end under Xvfb, measured over 5 seconds from /proc. The target is at most 2% of one core.
# Usage: bench/kolva_idle.sh [BUILD_DIR]   (needs Xvfb and xdotool: scripts/setup installs them)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$root/build}" && pwd)/bin
seconds=5 target=2

[[ -x $bin/kolva && -x $bin/pc98 ]] || { echo "build kolva and pc98 first (scripts/build)"; exit 2; }
source "$root/tests/tools/xvfb_session.sh"
begin_sample_session "$bin" "$root/samples"

start_xvfb
(cd "$work" && exec "$bin/kolva" "-m$work" colours.kcf) >"$work/kolva.out" 2>&1 &
kolva_pid=$!
wait_for_window "kolva - colours\.kcf" >/dev/null || { echo "no kolva window appeared"; cat "$work/kolva.out"; exit 2; }
sleep 1  # let the first drawing settle

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$kolva_pid/stat"; }
start=$(cpu_ticks)
sleep "$seconds"
used=$(( $(cpu_ticks) - start ))
percent=$(awk -v t="$used" -v hz="$(getconf CLK_TCK)" -v s="$seconds" \
    'BEGIN { printf "%.2f", 100 * t / hz / s }')
echo "kolva idle in its window: $percent% of one core over $seconds s (target: at most $target%)"
awk -v p="$percent" -v t="$target" 'BEGIN { exit !(p <= t) }'
