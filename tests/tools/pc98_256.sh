#!/usr/bin/env bash
# pc98 on a machine of the 256-colour screen: snap, PC98_SNAPSHOT and info show it, hue98
# installs the driver's 256-colour form from the registers or from a 256-colour KCF file, and
# reset gives a 16-colour machine.
# Usage: pc98_256.sh BIN_DIR WORK_DIR TEST_PICTURES SCREEN256_IMAGE
set -uo pipefail
bin=$1 work=$2 pictures=$3 make_image=$4
rm -rf "$work" && mkdir -p "$work"
export PC98_MACHINE=$work/machine.img PC98_DISPLAY=none
unset PC98_INPUT PC98_SNAPSHOT PC98_MEMORY_KB
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() {  # check DESCRIPTION COMMAND...: the command must succeed
    local what=$1
    shift
    "$@" >"$work/out" 2>"$work/err" || { fail "$what"; cat "$work/err"; }
}
has() { grep -qF -- "$1" "$work/out" || { fail "output lacks '$1'"; cat "$work/out"; }; }

check "a 256-colour image" "$make_image" "$PC98_MACHINE" "$work/expected.png" "$work/colours.kcf"
check "info" "$bin/pc98" info
has "screen: 256 colours (the packed screen)"
has "palette driver hue98: not installed"
check "snap" "$bin/pc98" snap "$work/snap.png"
check "the snapshot shows the packed screen" "$pictures" same "$work/expected.png" "$work/snap.png"

check "hue98 from the registers, with a snapshot at its end" \
    env PC98_SNAPSHOT="$work/at_end.png" "$bin/pc98" hue98
check "PC98_SNAPSHOT shows the packed screen" "$pictures" same "$work/expected.png" "$work/at_end.png"
check "info" "$bin/pc98" info
has "brightness 100%, 256-colour form"
has "  its 256 colours (RRGGBB):"
has "     16- 31: EF1050 EE1175 ED129A"

check "hue98 dimmed" "$bin/pc98" hue98 -b 50
check "snap" "$bin/pc98" snap "$work/dimmed.png"
"$pictures" same "$work/expected.png" "$work/dimmed.png" 2>/dev/null && fail "the dimmed screen is as bright"
check "hue98 of the 256-colour file at full brightness" "$bin/pc98" hue98 "$work/colours.kcf"
check "snap" "$bin/pc98" snap "$work/again.png"
check "the file's colours shown at full brightness" "$pictures" same "$work/expected.png" "$work/again.png"

check "reset" "$bin/pc98" reset
check "info" "$bin/pc98" info
has "screen: 16 colours (the four planes)"
has "the screen shows: nothing recorded"
has "palette driver hue98: not installed"

check "hue98 of the 256-colour file on a new machine" "$bin/pc98" hue98 "$work/colours.kcf"
check "info" "$bin/pc98" info
has "screen: 256 colours (the packed screen)"
has "brightness 100%, 256-colour form"

if ((failures)); then
    echo "$failures failures"
    exit 1
fi
echo "pc98 on the 256-colour screen: snap, snapshot, info, hue98 and reset"
