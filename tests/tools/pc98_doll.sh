#!/usr/bin/env bash
# pc98 load and hue98 on a KiSS doll, on a machine image of its own: the fixture doll's sets
# drawn exactly, cels that cannot be drawn left out with a warning, and dolls that cannot be
# shown refused with the image left as it was.
# Usage: pc98_doll.sh BIN_DIR FIXTURE_DIR WORK_DIR TEST_PICTURES
set -uo pipefail
bin=$1 fixture=$2 work=$3 pictures=$4
placement=$fixture/../placement
rm -rf "$work" && mkdir -p "$work"
source "$(dirname "$0")/doll_checks.sh"
warned() {  # warned DESCRIPTION MESSAGE_PART EXPECTED_GRID LOAD_ARGS...: status 0, the rest drawn
    local what=$1 part=$2 grid=$3
    shift 3
    if ! "$bin/pc98" load "$@" >"$work/out" 2>"$work/warnings"; then
        cp "$work/warnings" "$work/err"; failed "$what: refused"; return
    fi
    if [[ -n $part ]] && ! grep -qF -- "$part" "$work/warnings"; then
        cp "$work/warnings" "$work/err"; failed "$what: the warning lacks '$part'"
    fi
    shows "$what" "$fixture/$grid"
}
says() {  # says DESCRIPTION MESSAGE_PART LOAD_ARGS...: status 0 and the warning
    local what=$1 part=$2
    shift 2
    if ! "$bin/pc98" load "$@" >"$work/out" 2>"$work/warnings"; then
        cp "$work/warnings" "$work/err"; failed "$what: refused"; return
    fi
    grep -qF -- "$part" "$work/warnings" || { cp "$work/warnings" "$work/err"; failed "$what: the warning lacks '$part'"; }
}
# Sets 0 and 1 of a sound doll: loaded without a message, each drawn as worked out by hand.
loads_each_set() {  # loads_each_set LABEL CNF GRID_FOLDER
    local set
    for set in 0 1; do
        "$bin/pc98" load -s $set "$2" >"$work/out" 2>"$work/err" || failed "${1}load set $set"
        [[ -s $work/err ]] && failed "${1}set $set: messages for a sound doll"
        shows "${1}set $set" "$3/set$set.txt"
    done
}
# KiSS/GS cel headers: kissgs_cel MARK BITS WIDTH HEIGHT, offsets 0.
kissgs_cel() {
    printf 'KiSS\x'"$1"'\x'"$2"'\x00\x00\x'"$3"'\x00\x'"$4"'\x00\x00\x00\x00\x00'
    head -c 16 /dev/zero
}

"$bin/pc98" reset 2>"$work/err" || failed "reset"
loads_each_set "" "$fixture/fixture.cnf" "$fixture"
"$bin/pc98" load "$fixture/fixture.cnf" 2>"$work/err" || failed "load without -s"
shows "set 0 by default" "$fixture/set0.txt"

# The palette driver takes the set's palette; a load keeps the driver's brightness.
"$bin/pc98" hue98 -b 50 -s 1 "$fixture/fixture.cnf" 2>"$work/err" || failed "hue98 -s 1"
"$bin/pc98" info >"$work/out" 2>"$work/err" || failed "info"
grep -qE '^ +red: +15 +8 +0 +0 +8 +4 +0 ' "$work/out" || failed "the driver lacks palette 1: $(cat "$work/out")"
grep -qF "brightness 50%" "$work/out" || failed "hue98 -b 50"
"$bin/pc98" hue98 -s 1 "$fixture/fixture.cnf" 2>"$work/err" || failed "hue98 -s 1 at 100"

# Objects kept on the playfield, each frame from its origin to the far corner of all its cels:
# an origin above and left of it, an object near the right edge with a cel of another set, one
# wider than the playfield and one at its bottom edge. The doll also names files in another case
# than the folder's, both ways (LEFT.CEL is left.cel, up.cel is UP.CEL).
loads_each_set "placement: " "$placement/placement.cnf" "$placement"

# Cels that cannot be drawn: the rest of the doll, a warning naming the cel and its line.
doll && rm "$work/doll/hat.cel"
warned "a missing cel" "hat.cel' cannot be opened: No such file or directory (\`$work/doll/fixture.cnf' line 5); the cel is left out" \
    set1-without-hat.txt -s 1 "$work/doll/fixture.cnf"
doll && rm "$work/doll/hat.cel" && mkdir "$work/doll/hat.cel"
warned "an unreadable cel" "hat.cel' cannot be read" set1-without-hat.txt -s 1 "$work/doll/fixture.cnf"
doll && head -c 33 "$fixture/hat.cel" >"$work/doll/hat.cel"
warned "a cel cut short" "hat.cel' is cut short" set1-without-hat.txt -s 1 "$work/doll/fixture.cnf"
doll && printf '\x00\x00\x01\x00\x22' >"$work/doll/hat.cel"
warned "a cel of width 0" "hat.cel' has a width or height of 0" set1-without-hat.txt \
    -s 1 "$work/doll/fixture.cnf"
doll && { kissgs_cel 20 04 03 00; printf '\x22\x20'; } >"$work/doll/hat.cel"
warned "a cel of height 0" "hat.cel' has a width or height of 0" set1-without-hat.txt \
    -s 1 "$work/doll/fixture.cnf"
doll && printf '\x01\x10\x01\x00\x22' >"$work/doll/hat.cel"
warned "a cel wider than 4096" "hat.cel' is larger than 4096 pixels a side (4097 x 1)" \
    set1-without-hat.txt -s 1 "$work/doll/fixture.cnf"
doll && { kissgs_cel 20 08 02 02; printf '\x03\x10\x03\x03'; } >"$work/doll/shoe.cel"
warned "an 8-bit cel with a pixel above 15" \
    "shoe.cel' (\`$work/doll/fixture.cnf' line 6) has colour numbers up to 16, past the 16 colours of its palette file \`$work/doll/fixture.kcf'; those pixels are not drawn" \
    set1-shoe-above-15.txt -s 1 "$work/doll/fixture.cnf"
doll && { kissgs_cel 21 20 03 01; head -c 12 /dev/zero; } >"$work/doll/hat.cel"
warned "a 32-bit cel" "hat.cel' is a 32-bit cel: its pixels are colours of their own" \
    set1-without-hat.txt -s 1 "$work/doll/fixture.cnf"
doll && { kissgs_cel 20 20 03 01; head -c 12 /dev/zero; } >"$work/doll/hat.cel"
warned "a 32-bit cel marked as a palette cel" "hat.cel' is a 32-bit cel" \
    set1-without-hat.txt -s 1 "$work/doll/fixture.cnf"
# Names as the doll's own system matched them, whatever their case (the fixture's BODY.CEL).
doll && mv "$work/doll/hat.cel" "$work/doll/Hat.Cel"
warned "a cel name in another case" "" set1.txt -s 1 "$work/doll/fixture.cnf"
[[ -s $work/warnings ]] && failed "a name in another case: a warning"
doll && sed -i 's/^#2 shoe.cel :1 /#2 shoe.cel *1 :1/' "$work/doll/fixture.cnf" &&
    sed -i 's/^%fixture.kcf\r$/%fixture.kcf\r\n%fixture.kcf\r/' "$work/doll/fixture.cnf"
# Palette file 1 is the same file again, at entries 16-30 of the 256-colour screen: the same
# colours, whichever file -k gives the editor.
warned "a cel of another palette file" "" set1.txt -s 1 "$work/doll/fixture.cnf"
[[ -s $work/warnings ]] && failed "a cel of another palette file: a warning"
warned "the cels of palette file 1" "" set1.txt -s 1 -k 1 "$work/doll/fixture.cnf"
# Warnings name a cel as the configuration writes it (body.cel is BODY.CEL in the folder).
doll && head -c 8 "$fixture/BODY.CEL" >"$work/doll/BODY.CEL"
says "a damaged cel named in another case" "\`$work/doll/body.cel' is cut short" "$work/doll/fixture.cnf"
# Numbers past any doll's are out of range, not missing.
doll && sed -i 's/^#1 hat.cel /#99999 hat.cel /; s/^#2 shoe.cel :1 /#2 shoe.cel *99999 :1/' \
    "$work/doll/fixture.cnf"
says "an object number out of range" "line 5: a cel line whose object number is out of range" \
    -s 1 "$work/doll/fixture.cnf"
grep -qF "line 6: the palette file number after \`*' is out of range" "$work/warnings" ||
    failed "a palette file number out of range"
# The first 20 warnings, then a count of the rest.
doll && { for i in $(seq 30); do printf '#x\r\n'; done; cat "$fixture/fixture.cnf"; } >"$work/doll/fixture.cnf"
says "many warnings" "10 more warnings" "$work/doll/fixture.cnf"
[[ $(wc -l <"$work/warnings") -eq 21 ]] || { cp "$work/warnings" "$work/err"; failed "many warnings: not 21 lines"; }
# A palette file of fewer palettes than the set's number gives its first.
doll && truncate -s 64 "$work/doll/fixture.kcf" && sed -i 's/^\$0 /$7 /' "$work/doll/fixture.cnf"
warned "a set's palette past the palette file's" "" set0.txt "$work/doll/fixture.cnf"
doll && sed -i 's/^\$0 .*/$0 1,1 1,1 8,3\r/' "$work/doll/fixture.cnf"
warned "a set line too short for the objects" "" set0-short-line.txt "$work/doll/fixture.cnf"
[[ -s $work/warnings ]] && failed "a set line too short: a warning"
doll && sed -i 's/^\$0 .*/$0 * * * * *\r/' "$work/doll/fixture.cnf"
warned "a set of objects written *" "" set0-all-absent.txt "$work/doll/fixture.cnf"
doll && sed -i 's/^(12,6)/(700,500)/' "$work/doll/fixture.cnf"
"$bin/pc98" load "$work/doll/fixture.cnf" >"$work/out" 2>"$work/err" || failed "a large playfield"
grep -qF "the playfield of 700 x 500 is cut at the screen's 640 x 400" "$work/err" ||
    failed "a large playfield: the note"

# Dolls that cannot be shown: refused, the image as it was.
"$bin/pc98" load -s 1 "$fixture/fixture.cnf" 2>"$work/err" || failed "load before the refusals"
refused "a missing configuration" \
    "\`$work/none.cnf' cannot be opened: No such file or directory; the machine is unchanged" \
    "$bin/pc98" load "$work/none.cnf"
doll && printf '#0 body.cel\0\r\n$0 0,0\r\n' >"$work/doll/fixture.cnf"
refused "NUL bytes" "fixture.cnf' holds NUL bytes" "$bin/pc98" load "$work/doll/fixture.cnf"
doll && printf '(12,6)\r\n%%fixture.kcf\r\n$0 0,0\r\n' >"$work/doll/fixture.cnf"
refused "no cel line" "fixture.cnf' has no cel line" "$bin/pc98" load "$work/doll/fixture.cnf"
doll && rm "$work/doll/fixture.kcf"
refused "a missing palette file" \
    "fixture.cnf' line 3: palette file \`$work/doll/fixture.kcf' cannot be opened: No such file or directory" \
    "$bin/pc98" load "$work/doll/fixture.cnf"
doll && rm "$work/doll/fixture.kcf" && mkdir "$work/doll/fixture.kcf"
refused "an unreadable palette file" "fixture.kcf' cannot be read" \
    "$bin/pc98" load "$work/doll/fixture.cnf"
doll && printf 'not a palette' >"$work/doll/fixture.kcf"
refused "a palette file that is no KCF" "fixture.kcf' is no KCF palette file" \
    "$bin/pc98" load "$work/doll/fixture.cnf"
doll && cp "$fixture/hat.cel" "$work/doll/fixture.kcf"
refused "a cel as the palette file" "fixture.kcf' is no KCF palette file" \
    "$bin/pc98" load "$work/doll/fixture.cnf"
refused "a palette file the doll does not list" "fixture.cnf' has no palette file 1: its % lines list 1" \
    "$bin/pc98" load -k 1 "$fixture/fixture.cnf"
doll && sed -i 's/^\$1 0,2 11,-1/$1 0,2 11,x/' "$work/doll/fixture.cnf"
refused "a set line with a bad position" "fixture.cnf' line 11: a position of set 1 is not x,y or *: \`11,x'" \
    "$bin/pc98" load "$work/doll/fixture.cnf"
doll && sed -i 's/^  7,4 \* 2,3/  7,4 * 2;3/' "$work/doll/fixture.cnf"
refused "a bad position on a continued line" "fixture.cnf' line 12: a position of set 1" \
    "$bin/pc98" load "$work/doll/fixture.cnf"
doll && sed -i 's/^\$0 /$99999999 /' "$work/doll/fixture.cnf"
refused "a set's palette number out of range" \
    "fixture.cnf' line 10: the set's palette number is out of range" "$bin/pc98" load "$work/doll/fixture.cnf"
doll && sed -i 's/^\$0 /$a /' "$work/doll/fixture.cnf"
refused "a set line with a bad palette number" "fixture.cnf' line 10: the set's palette number is not a number" \
    "$bin/pc98" load -s 1 "$work/doll/fixture.cnf"
refused "a set no line defines" "fixture.cnf' has no set 2: its \$ lines define sets 0 to 1" \
    "$bin/pc98" load -s 2 "$fixture/fixture.cnf"
refused "hue98 of a set no line defines" "has no set 2" "$bin/pc98" hue98 -s 2 "$fixture/fixture.cnf"
doll && for cel in hat shoe star back; do rm "$work/doll/$cel.cel"; done && rm "$work/doll/BODY.CEL"
refused "a set whose cels are all missing" "set 1 (line 11) has no cel that can be drawn" \
    "$bin/pc98" load -s 1 "$work/doll/fixture.cnf"
refused "a set out of range" "set \`10' is not 0 to 9" "$bin/pc98" load -s 10 "$fixture/fixture.cnf"
refused "-s for a picture" "-s and -k choose a set and palette file of a doll's .cnf file" \
    "$bin/pc98" load -s 1 "$fixture/set0.txt"

[[ $failures -eq 0 ]] && echo "all doll runs passed"
exit $((failures > 0))
