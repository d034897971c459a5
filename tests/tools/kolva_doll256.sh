#!/usr/bin/env bash
# kolva over the 256-colour fixture doll of two palettes: rows 1 to 16 hold the 256 colours of
# the set's palette, each row live in its own 16 entries. Three cells in two rows take steps of
# Shift+R (one of 255) and of R (one of 16 levels); key 1 shows set 1 in its palette 1, whose
# colour 200 is edited; undo and redo reach across the switch; the save changes exactly the
# edited entries, at their 8 bits.
# Usage: kolva_doll256.sh BIN_DIR FIXTURES_DIR WORK_DIR TEST_PICTURES
set -euo pipefail
bin=$1 fixtures=$2 work=$3 pictures=$4
rm -rf "$work" && mkdir -p "$work/state"
export PC98_MACHINE=$work/machine.img PC98_DISPLAY=none
unset PC98_INPUT PC98_SNAPSHOT PC98_MEMORY_KB PC98_LOCK_SOCKET
fail() { echo "FAIL: $*"; exit 1; }
cd "$work"
original=$fixtures/eight_bit/colours.kcf
echo "position 400, 100" >state/kolvastat

# The bytes of the KCF that differ from the original, "OFFSET OLD NEW" in decimal.
changed_bytes() {
    cmp -l "$original" "$1" | while read -r at old new; do
        echo "$((at - 1)) $((8#$old)) $((8#$new))"
    done || true
}
# A pixel of a snapshot as RRGGBB.
pixel() { "$pictures" rgb "$1" "$2" "$3"; }
expect_pixel() {  # expect_pixel SNAP X Y RRGGBB WHAT
    local got
    got=$(pixel "$1" "$2" "$3")
    [[ $got == "$4" ]] || fail "$5: pixel $2,$3 of $1 is $got, not $4"
}

# Grid cell (row, column) of the main window at 400, 100, and its buttons.
cell() { echo "$((402 + 12 * $2 + 6)) $((157 + 14 * $1 + 6))"; }
red="409 109" green="425 109"
run() {  # run NAME: pc98 edit over a fresh copy of the doll with NAME.input
    local status=0
    rm -rf doll && cp -r "$fixtures/eight_bit" doll
    "$bin/pc98" reset
    PC98_INPUT=$work/$1.input "$bin/pc98" edit doll/eight_bit.cnf -- "-m$work/state" \
        >/dev/null 2>"$1.err" || status=$?
    [[ $status == 0 ]] || fail "pc98 edit ($1) ended with $status: $(cat "$1.err")"
}
edits() {
    cat <<EOF2
wait 5
snap $work/start.png
# Palette 0's colours 14 and 15 (row 1), then colour 16 (row 2): Shift+R and R.
move $(cell 1 14)
press left
move $(cell 1 15)
release left
press shift
click left $red
release shift
wait 12
click left $red
wait 12
click left $(cell 2 0)
press shift
click left $red
release shift
wait 12
snap $work/edited.png
# Set 1 in its palette 1; its colour 200, row 13 column 8, one of 16 greener.
key 1
wait 5
snap $work/set1.png
click left $(cell 13 8)
click left $green
wait 12
snap $work/set1-edited.png
key ctrl-Z
wait 2
key ctrl-Z
wait 2
snap $work/undone.png
EOF2
}
{ edits; printf '%s\n' "key ctrl-Y" "wait 2" "key ctrl-Y" "wait 2" "snap $work/redone.png" \
    "key esc" "wait 20"; } >redo.input
run redo

# The live preview: palette 0's colour 16 (red 16 + 1) on the face at 1,1; set 1 in palette 1,
# its colour 200 at 3,3 made greener, shown in palette 0 again after two undos and back after
# two redos.
expect_pixel start.png 1 1 1030ef "set 0 as drawn"
expect_pixel edited.png 1 1 1130ef "colour 16 after Shift+R"
expect_pixel set1.png 3 3 c8bc37 "set 1 in palette 1"
expect_pixel set1.png 4 0 0064ff "palette 1's colour 0"
expect_pixel set1-edited.png 3 3 c8cd37 "palette 1's colour 200 after G"
expect_pixel undone.png 3 3 c85837 "after undoing the edit and the switch, palette 0's colour 200"
expect_pixel redone.png 3 3 c8cd37 "after redoing both, palette 1's edited colour 200"

# The save: colours 14, 15 and 16 of palette 0 (red at 32 + 3k) and colour 200 of palette 1
# (green at 32 + 768 + 600 + 1), at 8 bits; nothing else.
want="74 14 32
77 15 33
80 16 17
1401 188 205"
got=$(changed_bytes doll/colours.kcf)
[[ $got == "$want" ]] || fail "the KCF changed in: $got; expected: $want"
# The driver keeps the palette the doll showed: palette 1's edited colour 200 in entry 200.
"$bin/pc98" info | grep "192-207:.* C8CD37 " >/dev/null || fail "the driver does not hold palette 1's edit"

# Without the redos the edit of palette 1 is undone, and the save holds palette 0's alone.
{ edits; printf '%s\n' "key esc" "wait 20"; } >undo.input
run undo
want="74 14 32
77 15 33
80 16 17"
got=$(changed_bytes doll/colours.kcf)
[[ $got == "$want" ]] || fail "after the undos the KCF changed in: $got; expected: $want"
echo "kolva edits both palettes of a 256-colour file at 8 bits, across a set switch"
