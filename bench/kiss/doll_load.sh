#!/usr/bin/env bash
# `pc98 load` of two large dolls, the whole command on a machine image of its own:
# - 20,000 cels whose names in the configuration differ from the files' in case, against the
#   same doll with names as the files have them (target: at most 2 times its time);
# - a 27 KB configuration naming one 1 MB cel 3,000 times (targets: a peak of at most 64 MB and
#   at most 1 s), beside the same doll naming it once.
# Runs of the two of a pair are taken in turn; each figure is a median. Measure a Release build.
#   doll_load.sh PC98 WORKDIR [RUNS]
set -euo pipefail
pc98=$1 work=$2 runs=${3:-7}
rm -rf "$work" && mkdir -p "$work"
export PC98_MACHINE=$work/machine.img PC98_DISPLAY=none
unset PC98_INPUT PC98_SNAPSHOT
"$pc98" reset >/dev/null
kcf=$(cd "$(dirname "$0")/../../samples" && pwd)/doll.kcf

# doll FOLDER CASE: 20,000 cels of 2 x 2 pixels over 1,000 objects, the files' names in capitals
# and the configuration's in CASE ("upper" or "lower").
many_cels() {
    local folder=$1 names=$2
    mkdir -p "$folder"
    cp "$kcf" "$folder/DOLL.KCF"
    # One stream of 20,000 cels of 6 bytes, cut into C00000.CEL to C19999.CEL.
    for ((i = 0; i < 20000; ++i)); do printf '\x02\x00\x02\x00\x12\x34'; done |
        (cd "$folder" && split -b 6 -d -a 5 --additional-suffix=.CEL - C)
    {
        printf '(640,400)\r\n%%doll.kcf\r\n'
        for ((i = 0; i < 20000; ++i)); do
            if [[ $names == upper ]]; then printf '#%d C%05d.CEL\r\n' $((i % 1000)) "$i"
            else printf '#%d c%05d.cel\r\n' $((i % 1000)) "$i"; fi
        done
        printf '$0'
        for ((i = 0; i < 1000; ++i)); do
            printf ' %d,%d' $((i % 40 * 16)) $((i / 40 * 16))
            ((i % 40 == 39)) && printf '\r\n'
        done
        printf '\r\n'
    } >"$folder/doll.cnf"
}
many_cels "$work/matching" upper
many_cels "$work/other_case" lower

# One 1,024 x 1,024 cel of 8-bit pixels (1 MB), named 3,000 times and once.
one_cel() {
    local folder=$1 lines=$2
    mkdir -p "$folder"
    cp "$kcf" "$folder/doll.kcf"
    { printf 'KiSS\x20\x08\x00\x00\x00\x04\x00\x04\x00\x00\x00\x00'; head -c 16 /dev/zero
      head -c 1048576 /dev/zero | tr '\0' '\1'; } >"$folder/b.cel"
    { printf '%%doll.kcf\n'; for ((i = 0; i < lines; ++i)); do printf '#0 b.cel\n'; done
      printf '$0 0,0\n'; } >"$folder/doll.cnf"
}
one_cel "$work/named_3000" 3000
one_cel "$work/named_once" 1

# Seconds and peak kilobytes of one load, appended to FILE.
measure() {  # measure FILE DOLL
    local start=$EPOCHREALTIME
    /usr/bin/time -f '%M' -o "$work/kb" "$pc98" load "$2" >/dev/null 2>"$work/err" ||
        { cat "$work/err" >&2; exit 1; }
    echo "$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { print b - a }') $(cat "$work/kb")" >>"$1"
}
for ((r = 0; r < runs; ++r)); do
    for doll in matching other_case named_3000 named_once; do
        measure "$work/$doll.times" "$work/$doll/doll.cnf"
    done
done
median() {  # median FILE COLUMN
    awk -v c="$2" '{ print $c }' "$1" | sort -g |
        awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
matching_s=$(median "$work/matching.times" 1) other_s=$(median "$work/other_case.times" 1)
many_s=$(median "$work/named_3000.times" 1) many_kb=$(median "$work/named_3000.times" 2)
once_s=$(median "$work/named_once.times" 1) once_kb=$(median "$work/named_once.times" 2)
echo "20,000 cels named as the files:       $matching_s s"
echo "20,000 cels named in another case:    $other_s s"
echo "one 1 MB cel named 3,000 times:       $many_s s, peak $many_kb KB"
echo "one 1 MB cel named once:              $once_s s, peak $once_kb KB"
awk -v o="$other_s" -v m="$matching_s" -v s="$many_s" -v k="$many_kb" 'BEGIN {
    printf "ratio 20,000 cels named in another case / named as the files: %.2f (target: at most 2)\n", o / m
    printf "ratio peak MB of one 1 MB cel named 3,000 times: %.1f (target: at most 64)\n", k / 1024
    printf "ratio seconds of one 1 MB cel named 3,000 times: %.3f (target: at most 1)\n", s }'
