#!/usr/bin/env bash
# The start of `vintra` on a small file and of `pc98 info` against `cat` of the same file: the
# programs that open no window load no window library. Rounds of RUNS starts of each, taken in
# turn; the median round of each is compared. The targets are ratios of at most 3 (vintra) and
# 1.25 (pc98 info).
#   start_vs_cat.sh BIN_DIR SMALL_FILE [ROUNDS] [RUNS]
set -euo pipefail
bin=$1 file=$2 rounds=${3:-15} runs=${4:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PC98_MACHINE=$work/machine.img
"$bin/pc98" reset >/dev/null
"$bin/pc98" hue98 "$file" >/dev/null

# Microseconds a start of a command, over RUNS starts.
round() {
    local start=$EPOCHREALTIME
    for ((i = 0; i < runs; ++i)); do "$@" >/dev/null; done
    awk -v a="$start" -v b="$EPOCHREALTIME" -v n="$runs" 'BEGIN { printf "%.1f\n", (b - a) * 1e6 / n }'
}
for ((r = 0; r < rounds; ++r)); do
    round cat "$file" >>"$work/cat"
    round "$bin/vintra" -a -p0 "$file" >>"$work/vintra"
    round "$bin/pc98" info >>"$work/info"
done
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
cat_us=$(median "$work/cat") vintra_us=$(median "$work/vintra") info_us=$(median "$work/info")
echo "cat                  $cat_us us"
echo "vintra -a -p0        $vintra_us us"
echo "pc98 info            $info_us us"
awk -v v="$vintra_us" -v i="$info_us" -v c="$cat_us" 'BEGIN {
    printf "ratio start of vintra -a -p0 / cat: %.2f (target: at most 3)\n", v / c
    printf "ratio start of pc98 info / cat: %.2f (target: at most 1.25)\n", i / c }'
