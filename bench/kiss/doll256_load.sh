#!/usr/bin/env bash
# `pc98 load` of a generated 256-colour doll about the size of the largest real one, the whole
# command on a machine image of its own, against `cat` of all its files (target: at most 3
# times its time): 150 cels of 8-bit pixels, 40 to 239 by 40 to 279 pixels (3.4 MB together),
# over 50 objects, one palette file of 10 palettes of 256 colours at 24 bits, three sets on a
# 640 x 400 playfield. Rounds of RUNS runs of each are taken in turn; the median round of each
# is compared. Measure a Release build.
#   doll256_load.sh PC98 WORKDIR [ROUNDS] [RUNS]
set -euo pipefail
pc98=$1 work=$2 rounds=${3:-15} runs=${4:-10}
rm -rf "$work" && mkdir -p "$work/doll"
export PC98_MACHINE=$work/machine.img PC98_DISPLAY=none
unset PC98_INPUT PC98_SNAPSHOT
"$pc98" reset >/dev/null
doll=$work/doll

# A 16-bit number, low byte first.
le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))"; }
# The same doll every time: sizes and places from a fixed sequence, pixels of any bytes.
seed=12345
next() { seed=$(((seed * 1103515245 + 12345) & 0x7fffffff)) value=$((seed >> 8)); }
{ printf 'KiSS\x10\x18\x00\x00'; le16 256; le16 10; head -c 20 /dev/zero
  head -c $((768 * 10)) /dev/urandom; } >"$doll/doll.kcf"
{
    printf '(640,400)\r\n%%doll.kcf\r\n[0\r\n'
    for ((i = 0; i < 150; ++i)); do
        next; w=$((40 + value % 200)); next; h=$((40 + value % 240))
        { printf 'KiSS\x20\x08\x00\x00'; le16 $w; le16 $h; le16 0; le16 0; head -c 16 /dev/zero
          head -c $((w * h)) /dev/urandom; } >"$doll/c$i.cel"
        printf '#%d c%d.cel\r\n' $((i / 3)) $i
    done
    for ((s = 0; s < 3; ++s)); do
        printf '$%d' $s
        for ((o = 0; o < 50; ++o)); do
            next; x=$((value % 600)); next; printf ' %d,%d' $x $((value % 360))
            ((o % 10 == 9)) && printf '\r\n'
        done
        printf '\r\n'
    done
} >"$doll/doll.cnf"
"$pc98" load "$doll/doll.cnf" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
[[ -s $work/err ]] && { cat "$work/err" >&2; exit 1; }

# Microseconds a run of a command, over RUNS runs.
round() {
    local start=$EPOCHREALTIME
    for ((i = 0; i < runs; ++i)); do "$@" >/dev/null; done
    awk -v a="$start" -v b="$EPOCHREALTIME" -v n="$runs" 'BEGIN { printf "%.1f\n", (b - a) * 1e6 / n }'
}
files=("$doll"/*)
for ((r = 0; r < rounds; ++r)); do
    round cat "${files[@]}" >>"$work/cat"
    round "$pc98" load "$doll/doll.cnf" >>"$work/load"
done
median() { sort -g "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
cat_us=$(median "$work/cat") load_us=$(median "$work/load")
echo "cat of the doll's $(du -sh "$doll" | cut -f1) in ${#files[@]} files:   $cat_us us"
echo "pc98 load of the doll:                 $load_us us"
awk -v l="$load_us" -v c="$cat_us" 'BEGIN {
    printf "ratio pc98 load of a 150-cel 256-colour doll / cat of its files: %.2f (target: at most 3)\n", l / c }'
