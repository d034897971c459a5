#!/usr/bin/env bash
# pc98 on dolls and pictures that need the 256-colour screen, on a machine image of its own: the
# fixture dolls' sets drawn as worked out by hand, the layout of their palette files in
# `pc98 info', a file that does not fit left out with a warning, the 16-colour screen again for
# a doll it shows exactly, pictures of more than 16 colours, the driver's 256-colour form, and
# `pc98 edit', whose editor refuses the 256-colour screen and leaves the doll on it.
# Usage: pc98_doll256.sh BIN_DIR FIXTURES_DIR WORK_DIR TEST_PICTURES
set -uo pipefail
bin=$1 fixtures=$2 work=$3 pictures=$4
fixture=$fixtures/doll
rm -rf "$work" && mkdir -p "$work"
source "$(dirname "$0")/doll_checks.sh"
loads() {  # loads DESCRIPTION EXPECTED_GRID LOAD_ARGUMENTS...: status 0, no warning, the screen
    local what=$1 grid=$2
    shift 2
    "$bin/pc98" load "$@" >"$work/out" 2>"$work/err" || { failed "$what: refused"; return; }
    [[ -s $work/err ]] && failed "$what: warnings"
    shows "$what" "$grid"
}
info_has() {  # info_has TEXT...: pc98 info prints each line
    "$bin/pc98" info >"$work/info" 2>"$work/err" || { failed "info"; return; }
    local line
    for line in "$@"; do
        grep -qxF -- "$line" "$work/info" || { cp "$work/info" "$work/err"; failed "info lacks '$line'"; }
    done
}

"$bin/pc98" reset 2>"$work/err" || failed "reset"
eight=$fixtures/eight_bit/eight_bit.cnf three=$fixtures/three_files/three_files.cnf
loads "8-bit cels, set 0" "$fixtures/eight_bit/set0.txt" "$eight"
info_has "screen: 256 colours (the packed screen)" "the screen shows: set 0 of the doll $eight" \
    "  palette file colours.kcf: entries 0 to 255"
loads "8-bit cels, set 1" "$fixtures/eight_bit/set1.txt" -s 1 "$eight"
info_has "the screen shows: set 1 of the doll $eight"
for set in 0 1; do
    loads "three palette files, set $set" "$fixtures/three_files/set$set.txt" -s $set "$three"
done
info_has "the screen shows: set 1 of the doll $three" "  palette file base.kcf: entries 0 to 15" \
    "  palette file skin.kcf: entries 16 to 30" "  palette file cloth.kcf: entries 31 to 45"
# A relative path is kept absolute.
(cd "$fixtures/three_files" && "$bin/pc98" load three_files.cnf 2>"$work/err") || failed "a relative path"
info_has "the screen shows: set 0 of the doll $three"

# One warning names the file that does not fit and its cel.
no_fit=$fixtures/no_fit/no_fit.cnf
"$bin/pc98" load "$no_fit" >"$work/out" 2>"$work/warnings" || failed "a file that does not fit: refused"
grep -qxF "pc98: \`$no_fit': set 0: the palette file \`$fixtures/no_fit/big.kcf' (line 5) does not fit into the screen's 256 colours beside the palette files before it; the cel left out: \`$fixtures/no_fit/b.cel' (line 8)" \
    "$work/warnings" || { cp "$work/warnings" "$work/err"; failed "a file that does not fit: the warning"; }
[[ $(wc -l <"$work/warnings") -eq 1 ]] || { cp "$work/warnings" "$work/err"; failed "not one warning"; }
shows "a file that does not fit" "$fixtures/no_fit/set0.txt"
info_has "  palette file base.kcf: entries 0 to 15" \
    "  palette file big.kcf: left out, it did not fit" "  palette file extra.kcf: entries 16 to 30"

# A doll that the 16-colour screen shows exactly goes back to it.
loads "a 16-colour doll after a 256-colour one" "$fixture/set1.txt" -s 1 "$fixture/fixture.cnf"
info_has "screen: 16 colours (the four planes)" \
    "the screen shows: set 1 of the doll $fixture/fixture.cnf" \
    "  palette file fixture.kcf: entries 0 to 15"

# hue98 on a doll that needs 256 colours installs the driver's 256-colour form with its set's
# palette; it draws nothing, so the record stays.
"$bin/pc98" hue98 -s 1 "$eight" 2>"$work/err" || failed "hue98 of a 256-colour doll"
info_has "the screen shows: set 1 of the doll $fixture/fixture.cnf"
grep -qF "brightness 100%, 256-colour form" "$work/info" || failed "hue98: not the 256-colour form"
# Entry 224 of palette 1: red 224, green 3 * 224 + 100 modulo 256, blue 255 - 224.
grep -qF "224-239: E0041F" "$work/info" || { cp "$work/info" "$work/err"; failed "the driver lacks palette 1"; }
loads "a load keeps the driver" "$fixtures/eight_bit/set0.txt" "$eight"
"$bin/pc98" info >"$work/info" 2>"$work/err"
grep -qF "brightness 100%, 256-colour form" "$work/info" || failed "load: not the 256-colour form"

# Pictures of more than 16 colours: a PNG of 17 and the same as a 256-colour MAG picture.
"$pictures" colours 17 "$work/17.png" 2>"$work/err" || failed "a PNG of 17 colours"
"$bin/pc98" load "$work/17.png" 2>"$work/err" || failed "load a PNG of 17 colours"
info_has "screen: 256 colours (the packed screen)" "the screen shows: the picture $work/17.png"
"$bin/pc98" snap "$work/screen.png" 2>"$work/err" || failed "snap"
"$pictures" corner "$work/17.png" "$work/screen.png" 2>"$work/err" ||
    failed "the PNG of 17 colours on the screen"
"$pictures" mag "$work/17.png" "$work/17.mag" 2>"$work/err" || failed "a 256-colour MAG picture"
"$bin/pc98" reset 2>"$work/err" || failed "reset"
"$bin/pc98" load "$work/17.mag" 2>"$work/err" || failed "load a 256-colour MAG picture"
"$bin/pc98" snap "$work/screen.png" 2>"$work/err" || failed "snap"
"$pictures" corner "$work/17.png" "$work/screen.png" 2>"$work/err" ||
    failed "the 256-colour MAG picture on the screen"
"$pictures" colours 16 "$work/16.png" 2>"$work/err" || failed "a PNG of 16 colours"
"$bin/pc98" load "$work/16.png" 2>"$work/err" || failed "load a PNG of 16 colours"
info_has "screen: 16 colours (the four planes)"

# pc98 edit on a doll that needs 256 colours: the editor starts on that screen and runs until
# its input script is used up, which leaves the image, and the doll in it, as it was.
cp -r "$fixtures/eight_bit" "$work/eight_bit"
: >"$work/empty.input"
PC98_INPUT=$work/empty.input "$bin/pc98" edit "$work/eight_bit/eight_bit.cnf" >"$work/out" 2>"$work/err"
status=$?
[[ $status -eq 3 ]] || failed "edit of a 256-colour doll: status $status, not 3"
grep -qF "input script ended" "$work/err" || failed "edit of a 256-colour doll: the editor's run"
shows "the doll left on the screen by edit" "$fixtures/eight_bit/set0.txt"
info_has "the screen shows: set 0 of the doll $work/eight_bit/eight_bit.cnf"
cmp -s "$fixtures/eight_bit/colours.kcf" "$work/eight_bit/colours.kcf" || failed "edit changed the KCF"

"$bin/pc98" reset 2>"$work/err" || failed "reset"
info_has "the screen shows: nothing recorded"

[[ $failures -eq 0 ]] && echo "all 256-colour doll runs passed"
exit $((failures > 0))
