#!/usr/bin/env bash
# `pc98 edit` on a colour file, each run on a machine image that did not exist before: a bare
# file draws the chart of its palettes, pixel for pixel as worked out here; a file a doll beside
# it names draws that doll. Both start kolva on the file; kolva alone, which cannot start on a
# new machine, makes no image. And the warnings of a doll's sets, each given once through five
# set keys.
# Usage: edit_colour_file.sh BIN_DIR SAMPLES_DIR WORK_DIR TEST_PICTURES
set -euo pipefail
bin=$1 samples=$2 work=$3 pictures=$4
rm -rf "$work" && mkdir -p "$work/state" "$work/bare"
export PC98_DISPLAY=none
unset PC98_INPUT PC98_SNAPSHOT PC98_MEMORY_KB PC98_LOCK_SOCKET PC98_DOLL PC98_DOLL_SET PC98_DOLL_KCF
fail() { echo "FAIL: $*"; exit 1; }
cd "$work"
# The main window's place, so that the scripts find its cells and buttons.
echo "position 400, 100" >state/kolvastat
# A new image for each run.
image=0
new_image() {
    image=$((image + 1))
    export PC98_MACHINE=$work/machine$image.img
    [[ ! -e $PC98_MACHINE ]] || fail "$PC98_MACHINE is there before the run"
}
# The screen under kolva, then an edit: red +1 of entry 0 of row 1 (the file's palette 0).
cat >edit.input <<EOF
wait 5
snap $work/under.png
click left 408 178
wait 2
click left 409 109
wait 20
key esc
wait 20
EOF

# --- a bare colour file: two palettes of 16 greys, entry i at level i, entry 5 of palette 1
# marked empty ---
for palette in 0 1; do
    for i in $(seq 0 15); do
        if [[ $palette == 1 && $i == 5 ]]; then
            printf '\x08\x80'
        else
            printf "\\x$(printf %x $((i << 4 | i)))\\x$(printf %x "$i")"
        fi
    done
done >bare/greys.kcf
cp bare/greys.kcf greys.before
new_image
status=0
PC98_INPUT=$work/edit.input "$bin/pc98" edit bare/greys.kcf -- "-m$work/state" >/dev/null \
    2>bare.err || status=$?
[[ $status == 0 ]] || fail "pc98 edit of a bare colour file ended with $status: $(cat bare.err)"
[[ -e $PC98_MACHINE ]] || fail "no machine image was written"
"$bin/pc98" info | grep -F "the screen shows: a chart of the palettes of $work/bare/greys.kcf" >/dev/null ||
    fail "the record does not name the chart: $("$bin/pc98" info)"
# kolva edited the file: red 0 -> 1 of palette 0's entry 0, every other byte as it was.
cmp -s greys.before bare/greys.kcf && fail "kolva did not save the colour file"
[[ $(cmp -l greys.before bare/greys.kcf | tr -s ' ') == " 1 0 20" ]] ||
    fail "kolva changed other bytes: $(cmp -l greys.before bare/greys.kcf)"

# The chart as worked out: the background is palette 0's darkest colour (entry 0, black), the
# frames, dots and numbers its lightest (entry 15, white). Band k starts at y 8 + 24k: its
# number at x 8 from 5 rows below its top, a frame of 18 x 18 for entry e at x 32 + 20e, the
# entry's colour inside, or black with a white dot of 2 x 2 at 8,8 within the frame for the
# empty entry. The grid covers the screen's top-left 390 x 90, clear of kolva's window and its frame.
{
    echo ". = 000 the background"
    echo "# = fff frames, dots and numbers"
    for i in $(seq 0 15); do
        h=$(printf %x "$i")
        echo "$h = $h$h$h"
    done
    echo "border = any"
    echo "grid"
    awk 'BEGIN {
        digit[0, 0] = ".##.."; digit[0, 1] = "#..#."; digit[0, 2] = "#..#."; digit[0, 3] = "#.##."
        digit[0, 4] = "##.#."; digit[0, 5] = "#..#."; digit[0, 6] = "#..#."; digit[0, 7] = "#..#."
        digit[0, 8] = ".##.."
        digit[1, 0] = ".#.."; digit[1, 1] = "##.."; digit[1, 2] = ".#.."; digit[1, 3] = ".#.."
        digit[1, 4] = ".#.."; digit[1, 5] = ".#.."; digit[1, 6] = ".#.."; digit[1, 7] = ".#.."
        digit[1, 8] = "###."
        for (y = 0; y < 90; ++y) {
            row = ""
            for (x = 0; x < 390; ++x) {
                c = "."
                for (k = 0; k < 2; ++k) {
                    top = 8 + 24 * k
                    gy = y - top - 5
                    if (gy >= 0 && gy < 9 && x >= 8 && x < 8 + length(digit[k, gy]))
                        if (substr(digit[k, gy], x - 8 + 1, 1) == "#") c = "#"
                    for (e = 0; e < 16; ++e) {
                        x0 = 32 + 20 * e
                        if (x < x0 || x >= x0 + 18 || y < top || y >= top + 18) continue
                        if (x == x0 || x == x0 + 17 || y == top || y == top + 17) c = "#"
                        else if (k == 1 && e == 5)
                            c = (x - x0 >= 8 && x - x0 <= 9 && y - top >= 8 && y - top <= 9) ? "#" : "."
                        else c = sprintf("%x", e)
                    }
                }
                row = row c
            }
            print row
        }
    }'
} >chart.txt
"$pictures" grid chart.txt under.png || fail "the chart is not as worked out"

# --- a colour file that a doll beside it names: that doll's set 0, as pc98 edit of the doll
# draws it ---
cp -r "$samples/doll" doll
printf 'wait 5\nsnap %s/%s.png\nkey 2\nwait 5\nkey esc\nwait 20\n' "$work" doll-cnf >doll-cnf.input
printf 'wait 5\nsnap %s/%s.png\nkey 2\nwait 5\nkey esc\nwait 20\n' "$work" doll-kcf >doll-kcf.input
new_image
PC98_INPUT=$work/doll-cnf.input "$bin/pc98" edit doll/doll.cnf -- "-m$work/state" >/dev/null \
    2>doll-cnf.err || fail "pc98 edit of the doll: $(cat doll-cnf.err)"
new_image
PC98_INPUT=$work/doll-kcf.input "$bin/pc98" edit doll/doll.kcf -- "-m$work/state" >/dev/null \
    2>doll-kcf.err || fail "pc98 edit of the doll's colour file: $(cat doll-kcf.err)"
"$pictures" same doll-cnf.png doll-kcf.png || fail "the doll's colour file did not draw the doll"
# kolva had the doll: its key 2 drew set 2.
"$bin/pc98" info | grep -F "the screen shows: set 2 of the doll $work/doll/doll.cnf" >/dev/null ||
    fail "kolva did not switch the doll's set: $("$bin/pc98" info)"

# --- a file of that name that holds no palettes: refused, and no image is made ---
echo "no colours here" >bare/notes.kcf
new_image
status=0
"$bin/pc98" edit bare/notes.kcf 2>refused.err || status=$?
[[ $status == 1 ]] || fail "a file of no palettes ended with $status"
grep -qF "notes.kcf' is no KCF palette file; the machine is unchanged" refused.err ||
    fail "the refusal does not say why: $(cat refused.err)"
[[ -e $PC98_MACHINE ]] && fail "the refused file left a machine image"

# --- kolva alone on a machine without the palette driver cannot start, and makes no image ---
new_image
printf 'key esc\n' >esc.input
status=0
(cd bare && PC98_INPUT=$work/esc.input "$bin/kolva" "-m$work/state" greys.kcf) >/dev/null \
    2>no-driver.err || status=$?
[[ $status == 255 ]] || fail "kolva without the driver ended with $status"
grep -q "Resident palette not found!" no-driver.err || fail "no word of the missing driver"
[[ -e $PC98_MACHINE ]] && fail "the failed start left a new machine image"

# --- the warnings of a doll's sets, each given once through five set keys: lost.cel is in
# every set, gone.cel in set 1 alone ---
cp -r "$samples/doll" warned
sed -i 's/^\$0 /#4 lost.cel\n#5 gone.cel :1\n$0 /' warned/doll.cnf
printf 'wait 5\nkey 1\nwait 5\nkey 0\nwait 5\nkey 1\nwait 5\nkey 2\nwait 5\nkey 1\nwait 5\nkey esc\nwait 20\n' \
    >keys.input
new_image
PC98_INPUT=$work/keys.input "$bin/pc98" edit warned/doll.cnf -- "-m$work/state" >/dev/null \
    2>keys.err || fail "pc98 edit with five set keys: $(cat keys.err)"
for cel in lost.cel gone.cel; do
    [[ $(grep -c "$cel" keys.err) == 1 ]] ||
        fail "the warning about $cel is not given once: $(cat keys.err)"
done
grep -q "^pc98: .*lost.cel" keys.err || fail "pc98 edit did not give set 0's warning"
grep -q "^ kolva: .*gone.cel" keys.err || fail "kolva did not give set 1's new warning"
# The record keeps the warnings of the set on the screen for pc98 info.
[[ $("$bin/pc98" info | grep -c "^  warning: .*\(lost\|gone\).cel") == 2 ]] ||
    fail "pc98 info does not show set 1's warnings: $("$bin/pc98" info)"
echo "pc98 edit opens colour files, and each warning is given once"
