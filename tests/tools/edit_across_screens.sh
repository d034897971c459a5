#!/usr/bin/env bash
# pc98 edit over the sample doll, whose shell puts the machine on the 256-colour screen: kolva
# draws its windows again on that screen, the same shapes at the same places in its colours.
# Usage: edit_across_screens.sh BIN_DIR SAMPLES_DIR WORK_DIR TEST_PICTURES
set -euo pipefail
bin=$1 samples=$2 work=$3 pictures=$4
rm -rf "$work" && mkdir -p "$work/state"
cp -r "$samples/doll" "$work/doll"
export PC98_MACHINE=$work/machine.img PC98_DISPLAY=none
unset PC98_INPUT PC98_SNAPSHOT PC98_MEMORY_KB PC98_LOCK_SOCKET PC98_DOLL PC98_DOLL_SET PC98_DOLL_KCF
fail() { echo "FAIL: $*"; exit 1; }
cd "$work"
emulator=$(cd "$(dirname "$0")/../support/terminal" && pwd)

# A KCF of one palette of 256 greys: the driver takes it, and the machine the 256-colour screen.
{
    printf 'KiSS\x10\x18\x00\x00\x00\x01\x01\x00'
    head -c 20 /dev/zero
    for ((i = 0; i < 256; ++i)); do
        level=$(printf %02x "$i")
        printf "\\x$level\\x$level\\x$level"
    done
} >grey256.kcf
printf '#!/bin/sh\nexec "%s/pc98" hue98 "%s/grey256.kcf"\n' "$bin" "$work" >shell.sh
chmod +x shell.sh
# The main window at its default place: the shell button at 476,46.
echo "position 352, 40" >state/kolvastat
printf 'wait 5\nsnap %s/before.png\nclick left 476 46\nwait 20\nsnap %s/after.png\nkey esc\nwait 20\n' \
    "$work" "$work" >shell.input

"$bin/pc98" reset
status=0
setsid -w env PATH="$emulator:$PATH" SHELL="$work/shell.sh" PC98_INPUT="$work/shell.input" \
    "$bin/pc98" edit doll/doll.cnf -- "-m$work/state" >/dev/null 2>shell.err || status=$?
[[ $status == 0 ]] || fail "pc98 edit ended with $status: $(cat shell.err)"
"$bin/pc98" info | grep "screen: 256 colours" >/dev/null || fail "the shell left no 256-colour screen"
# The main window's header: its buttons and level numbers, in the interface colours only.
"$pictures" recoloured before.png after.png 352 40 547 95 ||
    fail "the main window is not drawn on the 256-colour screen as on the 16-colour one"
echo "kolva's windows followed the shell onto the 256-colour screen"
