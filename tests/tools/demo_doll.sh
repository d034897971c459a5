#!/usr/bin/env bash
# What scripts/demo shows without a display, on a machine image of its own: kolva over the
# sample doll. Every set of the sample doll loads without a warning; the demo's snapshot, taken
# with kolva's windows open, shows the doll where no window lies, recoloured at most by the
# palette row kolva shows.
# Usage: demo_doll.sh BIN_DIR SAMPLES_DIR WORK_DIR TEST_PICTURES
set -euo pipefail
bin=$1 samples=$2 work=$3 pictures=$4
rm -rf "$work" && mkdir -p "$work"
export PC98_MACHINE=$work/machine.img PC98_DISPLAY=none
unset PC98_INPUT PC98_SNAPSHOT PC98_MEMORY_KB
fail() { echo "FAIL: $*"; exit 1; }
"$bin/pc98" reset
for set in 2 1 0; do
    "$bin/pc98" load -s $set "$samples/doll/doll.cnf" 2>"$work/err" || fail "set $set: $(cat "$work/err")"
    [[ -s $work/err ]] && fail "set $set: $(cat "$work/err")"
done
"$bin/pc98" snap "$work/doll.png"

# The demo's steps.
"$bin/pc98" hue98 "$samples/doll/doll.cnf"
"$bin/pc98" load "$samples/doll/doll.cnf"
cp "$samples/doll/doll.kcf" "$work/colours.kcf"
cd "$work"
: >kolvastat
PC98_INPUT=$samples/demo.input PC98_SNAPSHOT=$work/demo.png "$bin/kolva" "-m$work" colours.kcf \
    >/dev/null
[[ -f demo-windows.png && -f demo.png ]] || fail "the demo wrote no snapshot"
# Above the file selector and below kolva's windows, left of the main window: the hat's crown,
# the doll's legs and shoes.
"$pictures" recoloured doll.png demo-windows.png 0 0 340 36 || fail "the hat is not on the screen"
"$pictures" recoloured doll.png demo-windows.png 0 290 340 399 || fail "the legs are not on the screen"
cmp -s "$samples/doll/doll.kcf" colours.kcf && fail "the demo's edits were not saved"
echo "the demo shows kolva over the sample doll"
