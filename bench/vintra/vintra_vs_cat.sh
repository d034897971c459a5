#!/usr/bin/env bash
# Times `vintra -a` on a KISS/GS file of 65,535 palettes of 256 colours at 24 bits (about 50 MB)
# against `cat` of the same file, both to /dev/null, and prints the ratio. The target is a ratio
# of at most 3; measure a Release build.
#   vintra_vs_cat.sh VINTRA WORKDIR [RUNS]
set -euo pipefail
vintra=$1 work=$2 runs=${3:-7}
mkdir -p "$work"
file=$work/palettes_65535x256.kcf
palettes=65535 colors=256 record=$((256 * 3))

if [[ ! -f $file || $(stat -c %s "$file") -ne $((32 + palettes * record)) ]]; then
    # Header: "KiSS", file mark 0x10, 24 bits, 256 colours, 65,535 palettes, zeros.
    { printf 'KiSS\x10\x18\x00\x00\x00\x01\xff\xff'; head -c 20 /dev/zero;
      head -c $((palettes * record)) /dev/urandom; } > "$file.new"
    mv "$file.new" "$file"
fi

# Best of RUNS wall-clock times in nanoseconds of a command with the file named.
best() {
    local best_ns="" start end elapsed
    for ((i = 0; i < runs; ++i)); do
        start=$(date +%s%N)
        "$@" > /dev/null
        end=$(date +%s%N)
        elapsed=$((end - start))
        if [[ -z $best_ns || $elapsed -lt $best_ns ]]; then best_ns=$elapsed; fi
    done
    echo "$best_ns"
}

export PC98_MACHINE=$work/no_machine.img
cat "$file" > /dev/null  # the file in the page cache for both
cat_ns=$(best cat "$file")
vintra_ns=$(best "$vintra" -a -p0 "$file")
screen_ns=$(best "$vintra" -a "$file")
ms() { awk -v ns="$1" 'BEGIN { printf "%8.2f ms", ns / 1e6 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "cat                  $(ms "$cat_ns")"
echo "vintra -a -p0        $(ms "$vintra_ns")"
echo "vintra -a (screen)   $(ms "$screen_ns")"
echo "ratio vintra -a / cat: $(ratio "$screen_ns" "$cat_ns") (target: at most 3)"
echo "ratio vintra -a -p0 / cat: $(ratio "$vintra_ns" "$cat_ns")"
