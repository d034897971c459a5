#!/usr/bin/env bash
# kolva over a KiSS doll: pc98 hue98 and load put set 1 of the fixture doll and its palette on
# the machine, kolva edits the doll's KCF and the snapshot shows the edited entry on the doll.
# Usage: kolva_doll.sh BIN_DIR FIXTURE_DIR WORK_DIR TEST_PICTURES
set -euo pipefail
bin=$1 fixture=$2 work=$3 pictures=$4
rm -rf "$work" && mkdir -p "$work"
export PC98_MACHINE=$work/machine.img PC98_DISPLAY=none
unset PC98_INPUT PC98_SNAPSHOT PC98_MEMORY_KB
"$bin/pc98" reset
"$bin/pc98" hue98 -s 1 "$fixture/fixture.cnf"
"$bin/pc98" load -s 1 "$fixture/fixture.cnf"
cp "$fixture/fixture.kcf" "$work/fixture.kcf"
cd "$work"
: >kolvastat  # kolva's window positions: its defaults
PC98_INPUT=$fixture/raise_red.input "$bin/kolva" -m. fixture.kcf >/dev/null
"$pictures" grid "$fixture/set1-red-raised.txt" raised.png
# Escape saved the edit: entry 1 of palette 1 (bytes 34 and 35) is red 9, blue 0, green 0.
[[ $(od -An -tx1 -j34 -N2 fixture.kcf) == " 90 00" ]] || { echo "FAIL: the KCF was not saved"; exit 1; }
echo "kolva edited the doll's colours"
