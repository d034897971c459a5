#!/usr/bin/env bash
# kolva over a doll of three 16-colour palette files on the 256-colour screen: Tab, Tab and
# Shift+Tab lead from file 0 over file 2 to file 1 (or Tab twice from file 2 under -k 2), whose
# colour 1 takes a step of R; the end
# saves file 1 alone, changed in that entry only, and the live preview changed only the pixels
# of file 1's cels.
# Usage: kolva_three_files.sh BIN_DIR FIXTURES_DIR WORK_DIR TEST_PICTURES
set -euo pipefail
bin=$1 fixtures=$2 work=$3 pictures=$4
rm -rf "$work" && mkdir -p "$work/state"
export PC98_MACHINE=$work/machine.img PC98_DISPLAY=none
unset PC98_INPUT PC98_SNAPSHOT PC98_MEMORY_KB PC98_LOCK_SOCKET
fail() { echo "FAIL: $*"; exit 1; }
cd "$work"
echo "position 400, 100" >state/kolvastat

# Grid cell (row, column) of the main window at 400, 100, and its red button.
cell() { echo "$((402 + 12 * $2 + 6)) $((157 + 14 * $1 + 6))"; }
red="409 109"
# edit NAME KEYS [OPTION]: pc98 edit [OPTION] over a fresh copy of the doll; KEYS lead to file
# 1, whose colour 1 (row 1, column 1) takes a step of R.
edit() {
    cat >"$1.input" <<EOF2
wait 5
snap $work/$1-start.png
$2
click left $(cell 1 1)
click left $red
wait 12
snap $work/$1-edited.png
key esc
wait 20
EOF2
    rm -rf doll && cp -r "$fixtures/three_files" doll
    "$bin/pc98" reset
    local status=0
    PC98_INPUT=$work/$1.input "$bin/pc98" edit ${3:-} doll/three_files.cnf -- "-m$work/state" \
        >/dev/null 2>"$1.err" || status=$?
    [[ $status == 0 ]] || fail "pc98 edit ($1) ended with $status: $(cat "$1.err")"
    for file in base.kcf cloth.kcf; do
        cmp -s "$fixtures/three_files/$file" "doll/$file" || fail "$1: $file changed"
    done
    # skin.kcf, 24 bits: colour 1's red (byte 35) one of 16 levels up, 200 + 17; nothing else.
    got=$(cmp -l "$fixtures/three_files/skin.kcf" doll/skin.kcf | xargs || true)
    [[ $got == "36 310 331" ]] || fail "$1: skin.kcf changed in: $got"

    # The doll at the top left: set 0 as drawn, then with skin's colour 1 (the face's `a') redder
    # and every other pixel as it was.
    "$pictures" grid set0.txt "$1-start.png" || fail "$1: set 0 is not drawn at the start"
    "$pictures" grid set0-edited.txt "$1-edited.png" ||
        fail "$1: the edit changed more than file 1's cels"
    [[ $("$pictures" rgb "$1-start.png" 200 300) == $("$pictures" rgb "$1-edited.png" 200 300) ]] ||
        fail "$1: the border changed"
}

sed 's/^border = .*/border = any/' "$fixtures/three_files/set0.txt" >set0.txt
sed 's/^a = c80a07/a = d90a07/' set0.txt >set0-edited.txt
# From file 0 over file 2 and back; and from file 2, as -k chooses, over the end to file 1.
edit tabs "key ctrl-I
wait 2
key ctrl-I
wait 2
press shift
key ctrl-I
release shift
wait 2"
edit start_file "key ctrl-I
wait 2
key ctrl-I
wait 2" "-k 2"
echo "kolva edits the second of three palette files and saves it alone"
