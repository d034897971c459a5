#!/usr/bin/env bash
# Times `vintra -a` against `cat` of the same file, both to /dev/null, on the largest inputs the
# format allows for vintra (65,535 palettes of 16 or 256 colours): 12 bits of 16 colours (2 MB),
# 12 bits of 256 colours (33.5 MB, the layout of older sets) and 24 bits of 256 colours (50 MB).
# Each is read from the file named and from a pipe (`cat FILE | vintra -a` against
# `cat FILE | cat`). The runs of the two alternate, and each figure is the ratio of their median
# wall-clock times. Measure a Release build.
#   vintra_vs_cat.sh VINTRA WORKDIR [RUNS]
set -euo pipefail
vintra=$1 work=$2 runs=${3:-11}
mkdir -p "$work"
palettes=65535

# name bits colours targets: the ratios at most these, from the file and from a pipe.
inputs=(
    "12-bit 16-colour|12|16|3|3"
    "12-bit 256-colour|12|256|1.2|3"
    "24-bit 256-colour|24|256|1.5|1.5"
)

# A KISS/GS file of random records: random 12-bit entries carry inherit marks too.
make_input() {
    local file=$1 bits=$2 colors=$3
    local record=$(((bits + 7) / 8 * colors))
    [[ -f $file && $(stat -c %s "$file") -eq $((32 + palettes * record)) ]] && return
    { printf 'KiSS\x10'"\\x$(printf %02x "$bits")"'\x00\x00'
      printf "\\x$(printf %02x $((colors & 255)))\\x$(printf %02x $((colors >> 8)))"'\xff\xff'
      head -c 20 /dev/zero
      head -c $((palettes * record)) /dev/urandom; } > "$file.new"
    mv "$file.new" "$file"
}

now() { date +%s%N; }
# Median of the numbers on standard input.
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

export PC98_MACHINE=$work/no_machine.img  # a blank screen: colour 0 under the pixel
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
ms() { awk -v ns="$1" 'BEGIN { printf "%.2f ms", ns / 1e6 }'; }

for entry in "${inputs[@]}"; do
    IFS='|' read -r name bits colors file_target pipe_target <<<"$entry"
    file=$work/palettes_${palettes}x${colors}_${bits}bit.kcf
    make_input "$file" "$bits" "$colors"
    cat "$file" > /dev/null  # the file in the page cache for both
    vintra_file=() cat_file=() vintra_pipe=() cat_pipe=()
    for ((i = 0; i < runs; ++i)); do
        start=$(now); "$vintra" -a "$file" > /dev/null; end=$(now)
        vintra_file+=($((end - start)))
        start=$(now); cat "$file" > /dev/null; end=$(now)
        cat_file+=($((end - start)))
        start=$(now); cat "$file" | "$vintra" -a > /dev/null; end=$(now)
        vintra_pipe+=($((end - start)))
        start=$(now); cat "$file" | cat > /dev/null; end=$(now)
        cat_pipe+=($((end - start)))
    done
    vf=$(printf '%s\n' "${vintra_file[@]}" | median) cf=$(printf '%s\n' "${cat_file[@]}" | median)
    vp=$(printf '%s\n' "${vintra_pipe[@]}" | median) cp=$(printf '%s\n' "${cat_pipe[@]}" | median)
    echo "$name, from the file: vintra -a $(ms "$vf"), cat $(ms "$cf")"
    echo "$name, from a pipe:   vintra -a $(ms "$vp"), cat $(ms "$cp")"
    echo "ratio vintra -a / cat, $name, from the file: $(ratio "$vf" "$cf") (target: at most $file_target)"
    echo "ratio vintra -a / cat, $name, from a pipe: $(ratio "$vp" "$cp") (target: at most $pipe_target)"
done
