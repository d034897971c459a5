#!/usr/bin/env bash
# The set keys of `pc98 edit` over the sample doll on the 16-colour screen: a set is a new
# picture with a new palette, the set's own, which row 0 takes as one step of the history; and
# the doll is the one the machine's record names, also after a shell drew another set.
# Usage: set_key.sh BIN_DIR SAMPLES_DIR WORK_DIR TEST_PICTURES
set -euo pipefail
bin=$1 samples=$2 work=$3 pictures=$4
rm -rf "$work" && mkdir -p "$work/state"
cp -r "$samples/doll" "$work/doll"
export PC98_MACHINE=$work/machine.img PC98_DISPLAY=none
unset PC98_INPUT PC98_SNAPSHOT PC98_MEMORY_KB PC98_LOCK_SOCKET
fail() { echo "FAIL: $*"; exit 1; }
cd "$work"
doll=$work/doll/doll.cnf
echo "position 400, 100" >state/kolvastat
emulator=$(cd "$(dirname "$0")/../support/terminal" && pwd)

# The driver's palette as `pc98 info` shows it.
driver() { "$bin/pc98" info | sed -n '/^palette driver/,$p'; }
# Set SET as `pc98 load` draws it in the palette of set PALETTE_SET: bare-SET-PALETTE_SET.png,
# and that palette in the driver, driver-PALETTE_SET.txt.
for drawn in "0 0" "1 1" "1 0" "2 2"; do
    read -r set palette <<<"$drawn"
    "$bin/pc98" reset
    "$bin/pc98" hue98 -s "$palette" "$doll"
    "$bin/pc98" load -s "$set" "$doll"
    "$bin/pc98" hue98 -s "$palette" "$doll"
    "$bin/pc98" snap "bare-$set-$palette.png"
    driver >"driver-$palette.txt"
done
cmp -s driver-0.txt driver-1.txt && fail "sets 0 and 1 have the same palette"

# Key 1: set 1 in its own palette 5. The end leaves row 0, the live palette, in the driver.
edit() {  # edit NAME SCRIPT-LINES...: pc98 edit with the script, the driver afterwards NAME.txt
    local name=$1 status=0
    shift
    printf '%s\n' "wait 5" "snap $work/$name-before.png" "$@" "key esc" "wait 20" >"$name.input"
    "$bin/pc98" reset
    PC98_INPUT=$work/$name.input "$bin/pc98" edit "$doll" -- "-m$work/state" >/dev/null \
        2>"$name.err" || status=$?
    [[ $status == 0 ]] || fail "pc98 edit ($name) ended with $status: $(cat "$name.err")"
    driver >"$name.txt"
}
edit key1 "key 1" "wait 5" "snap $work/key1.png"
"$pictures" outside key1-before.png bare-0-0.png key1.png bare-1-1.png ||
    fail "after key 1 the screen is not set 1 in palette 5"
cmp -s key1.txt driver-1.txt || fail "after key 1 row 0 is not palette 5: $(cat key1.txt)"

# Undo brings row 0 back: set 1 in palette 0, which the end leaves in the driver; redo takes
# palette 5 again.
edit undo "key 1" "wait 5" "key ctrl-Z" "wait 5" "snap $work/undo.png"
"$pictures" outside undo-before.png bare-0-0.png undo.png bare-1-0.png ||
    fail "after undo the screen is not set 1 in palette 0"
cmp -s undo.txt driver-0.txt || fail "after undo row 0 is not as before: $(cat undo.txt)"
edit redo "key 1" "wait 5" "key ctrl-Z" "wait 5" "key ctrl-Y" "wait 5" "snap $work/redo.png"
"$pictures" outside redo-before.png bare-0-0.png redo.png bare-1-1.png ||
    fail "redo did not bring set 1's palette back"
cmp -s redo.txt driver-1.txt || fail "after redo row 0 is not palette 5"

# A shell draws set 1: row 0 takes its palette, and key 2 then draws set 2 of the doll the record
# names, in its own palette.
printf '#!/bin/sh\n"%s/pc98" load -s 1 doll.cnf\n' "$bin" >shell.sh
chmod +x shell.sh
status=0
printf '%s\n' "wait 5" "snap $work/shell-before.png" "click left 524 106" "wait 20" \
    "snap $work/shell.png" "key 2" "wait 5" "snap $work/shell-key2.png" "key esc" "wait 20" \
    >shell.input
"$bin/pc98" reset
setsid -w env PATH="$emulator:$PATH" SHELL="$work/shell.sh" PC98_INPUT="$work/shell.input" \
    "$bin/pc98" edit "$doll" -- "-m$work/state" >/dev/null 2>shell.err || status=$?
[[ $status == 0 ]] || fail "pc98 edit with the shell ended with $status: $(cat shell.err)"
"$pictures" outside shell-before.png bare-0-0.png shell.png bare-1-1.png ||
    fail "after the shell's load the screen is not set 1 in palette 5"
"$pictures" outside shell-before.png bare-0-0.png shell-key2.png bare-2-2.png ||
    fail "key 2 after the shell did not draw set 2 in its palette"
echo "a set key draws the set in its own palette, a step of the history"
