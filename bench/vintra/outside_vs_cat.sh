#!/usr/bin/env bash
# vintra as a user runs it, whole processes from the shell: `vintra -a -p3 < FILE > /dev/null`
# against `cat < FILE > /dev/null`, on a 12-bit 256-colour KISS/GS file of 65,535 palettes
# (33.5 MB). The runs of the two alternate; the figure is the ratio of their median wall-clock
# times, with the spread (lowest to highest) of each. Measure a Release build.
#   outside_vs_cat.sh VINTRA WORKDIR [RUNS]
set -euo pipefail
vintra=$1 work=$2 runs=${3:-7}
mkdir -p "$work"
palettes=65535 colors=256 record=512
file=$work/palettes_${palettes}x${colors}_12bit.kcf

# Random records: random 12-bit entries carry inherit marks too.
if [[ ! -f $file || $(stat -c %s "$file") -ne $((32 + palettes * record)) ]]; then
    { printf 'KiSS\x10\x0c\x00\x00\x00\x01\xff\xff'; head -c 20 /dev/zero
      head -c $((palettes * record)) /dev/urandom; } > "$file.new"
    mv "$file.new" "$file"
fi
# -p3 gives the rotate count: no machine image is read, and none is there to read.
export PC98_MACHINE=$work/no_machine.img
cat "$file" > /dev/null  # the file in the page cache for both

vintra_ns=() cat_ns=()
for ((i = 0; i < runs; ++i)); do
    start=$EPOCHREALTIME; "$vintra" -a -p3 < "$file" > /dev/null; end=$EPOCHREALTIME
    vintra_ns+=("$start $end")
    start=$EPOCHREALTIME; cat < "$file" > /dev/null; end=$EPOCHREALTIME
    cat_ns+=("$start $end")
done
# Median, lowest and highest of the runs' times in milliseconds.
summary() {
    awk '{ printf "%.3f\n", ($2 - $1) * 1e3 }' | sort -n | awk '{ v[NR] = $1 }
        END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
              printf "%.2f %.2f %.2f\n", m, v[1], v[NR] }'
}
read -r vm vlow vhigh < <(printf '%s\n' "${vintra_ns[@]}" | summary)
read -r cm clow chigh < <(printf '%s\n' "${cat_ns[@]}" | summary)
echo "vintra -a -p3 < FILE: median $vm ms ($vlow to $vhigh ms)"
echo "cat < FILE:           median $cm ms ($clow to $chigh ms)"
awk -v v="$vm" -v c="$cm" 'BEGIN {
    printf "ratio vintra -a -p3 < FILE / cat < FILE, 12-bit 256-colour: %.2f (target: at most 1.2)\n", v / c }'
