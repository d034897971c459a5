#!/usr/bin/env bash
# `vintra -v` over 1,000 palettes: the listing must leave in a few large writes, not one for
# every colour entry, and keep its lines in order. The write calls are the kernel's count for
# this shell, which takes in those of the children it waited for.
#   verbose_writes.sh VINTRA WORKDIR
set -euo pipefail
vintra=$1 work=$2
rm -rf "$work" && mkdir -p "$work" && cd "$work"

# 16 colours at 12 bits, 1,000 palettes (0x03e8), every palette entry k = red 1, green k, blue 15 - k.
record=$(for k in $(seq 0 15); do printf '1%x0%x' $((15 - k)) "$k"; done)
{ printf 'KiSS\x10\x0c\x00\x00\x10\x00\xe8\x03'; head -c 20 /dev/zero
  for _ in $(seq 1000); do printf '%s' "$record"; done | xxd -r -p; } > input.kcf

writes=$(bash -c '"$@" > out.kcf 2> listing.txt || echo "status $?"
    while read -r key value; do if [[ $key == syscw: ]]; then echo "$value"; fi; done < /proc/$$/io' \
    _ "$vintra" -v -a -p1 input.kcf)

fail=0
lines=$(wc -l < listing.txt)
[[ $lines -eq 2001 ]] || { echo "$lines lines listed, expected 2001"; fail=1; }
[[ $(head -1 listing.txt) == "color0 = 1." ]] || { echo "first line: $(head -1 listing.txt)"; fail=1; }
# Palette p's two lines, in order: the input colours, then the rotated ones.
first_in=$(sed -n 2p listing.txt) first_out=$(sed -n 3p listing.txt)
expected_in="pal 0:$(for k in $(seq 0 15); do printf '1%x%x ' "$k" $((15 - k)); done)"
expected_out=" -> $(for k in $(seq 1 16); do printf '1%x%x ' $((k % 16)) $((15 - k % 16)); done)"
[[ $first_in == "$expected_in" ]] || { echo "pal 0: '$first_in'"; fail=1; }
[[ $first_out == "$expected_out" ]] || { echo "arrow: '$first_out'"; fail=1; }
if ! awk -v i="${expected_in#pal 0:}" -v o="$expected_out" 'NR > 1 {
        p = int((NR - 2) / 2)
        want = (NR % 2 == 0) ? sprintf("pal%2d:%s", p, i) : o
        if ($0 != want) { print "line " NR ": " $0; exit 1 } }' listing.txt; then
    fail=1
fi
if [[ ! $writes =~ ^[0-9]+$ ]]; then echo "the run: $writes"; fail=1
elif [[ $writes -gt 20 ]]; then echo "$writes write calls for the run"; fail=1; fi
exit $fail
