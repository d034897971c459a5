#!/usr/bin/env bash
# Times kolva started in a folder of 5,000 palette files with long host names (each listed under
# a short alias) against the same in a folder of 5,000 files with short names: the editor
# starts, opens its file selector with the sizes shown (every listed entry's status asked), and
# ends. Prints the medians and their ratio; the target is a ratio of at most 3. Measure a
# Release build.
#   long_names.sh KOLVA PC98 WORKDIR [RUNS]
set -euo pipefail
kolva=$(realpath "$1") pc98=$(realpath "$2") work=$3 runs=${4:-7}
count=5000
rm -rf "$work"
mkdir -p "$work/long" "$work/short"

# An old-format colour file of 16 black sets (512 bytes) under every name.
palette=$(printf '\\0%.0s' {1..512})
for ((i = 0; i < count; ++i)); do
    printf -v n '%05d' "$i"
    printf "$palette" >"$work/long/a_long_palette_file_name_$n.kcf"
    printf "$palette" >"$work/short/P$n.KCF"
done
for dir in long short; do
    printf 'files.stat True\n' >"$work/$dir/kolvastat"
done

export PC98_DISPLAY=none PC98_MACHINE=$work/machine.img
"$pc98" hue98 >/dev/null
# The files button, a few retraces for the list to be drawn, then the end of the run.
printf 'click left 494 46\nwait 5\nkey esc\n' >"$work/input.txt"
export PC98_INPUT=$work/input.txt

# Wall-clock nanoseconds of one run in a folder.
run_in() {
    local start end
    start=$(date +%s%N)
    (cd "$work/$1" && "$kolva" -i -m. >/dev/null 2>&1) || {
        echo "kolva failed in $work/$1" >&2
        exit 1
    }
    end=$(date +%s%N)
    echo $((end - start))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

long_times=() short_times=()
run_in long >/dev/null  # both folders in the page cache
run_in short >/dev/null
for ((r = 0; r < runs; ++r)); do
    long_times+=("$(run_in long)")
    short_times+=("$(run_in short)")
done
long_ns=$(printf '%s\n' "${long_times[@]}" | median)
short_ns=$(printf '%s\n' "${short_times[@]}" | median)
ms() { awk -v ns="$1" 'BEGIN { printf "%8.2f ms", ns / 1e6 }'; }
echo "5,000 short names    $(ms "$short_ns") (median of $runs)"
echo "5,000 long names     $(ms "$long_ns") (median of $runs)"
echo "ratio start and file selector, 5,000 long names / 5,000 short names:" \
    "$(awk -v a="$long_ns" -v b="$short_ns" 'BEGIN { printf "%.2f", a / b }') (target: at most 3)"
