#!/usr/bin/env bash
# `pc98 edit` over the sample doll, and kolva's shell, whose programs work on the running
# machine while programs anywhere else find it in use. The shells run without a terminal, in
# a stand-in for the desktop's terminal emulator.
# Usage: edit_doll.sh BIN_DIR SAMPLES_DIR WORK_DIR TEST_PICTURES
set -euo pipefail
bin=$1 samples=$2 work=$3 pictures=$4
rm -rf "$work" && mkdir -p "$work/state" "$work/empty"
cp -r "$samples/doll" "$work/doll"
export PC98_MACHINE=$work/machine.img PC98_DISPLAY=none
unset PC98_INPUT PC98_SNAPSHOT PC98_MEMORY_KB PC98_LOCK_SOCKET PC98_DOLL PC98_DOLL_SET PC98_DOLL_KCF
fail() { echo "FAIL: $*"; exit 1; }
cd "$work"
doll=$work/doll/doll.cnf
# The main window's place, so that the script finds its buttons: the shell button at 519,101.
echo "position 400, 100" >state/kolvastat
emulator=$(cd "$(dirname "$0")/../support/terminal" && pwd)

# Each set as pc98 draws it, in its own palette: a set key or a shell's `pc98 load` gives the
# live palette the set's.
for set in 0 1 2; do
    "$bin/pc98" reset
    "$bin/pc98" hue98 -s $set "$doll"
    "$bin/pc98" load -s $set "$doll"
    "$bin/pc98" snap "bare$set.png"
done

# --- keys 0 to 9: key 2 draws set 2 under the windows, key 7 (no such set) changes nothing ---
"$bin/pc98" reset
cp doll/doll.kcf original.kcf
cat >keys.input <<EOF2
wait 5
snap $work/before.png
key 2
wait 5
snap $work/set2.png
key 7
wait 5
snap $work/set7.png
# An edit, saved at the end: red +1 of entry 0 of row 1.
click left 408 178
wait 2
click left 409 109
wait 20
key esc
wait 20
EOF2
status=0
PC98_INPUT=$work/keys.input "$bin/pc98" edit "$doll" -- "-m$work/state" >/dev/null 2>keys.err \
    || status=$?
[[ $status == 0 ]] || fail "pc98 edit ended with $status: $(cat keys.err)"
"$pictures" outside before.png bare0.png set2.png bare2.png || fail "key 2 did not put set 2 under the windows"
"$pictures" same set2.png set7.png || fail "key 7 changed the screen"
grep -q $'\a' keys.err || fail "key 7 rang no bell"
cmp -s original.kcf doll/doll.kcf && fail "the doll's KCF was not saved"

# --- key 9 of a doll with ten sets draws set 9 ---
# Sets 3 to 8 are set 0 again; set 9 has the dress beside the doll.
cp original.kcf doll/doll.kcf
{
    cat doll/doll.cnf
    for _ in 3 4 5 6 7 8; do echo "\$0 40,20 28,106 30,4 53,338"; done
    echo "\$0 40,20 184,42 30,4 53,338"
} >doll/ten.cnf
"$bin/pc98" reset
"$bin/pc98" hue98 -s 9 doll/ten.cnf
"$bin/pc98" load -s 9 doll/ten.cnf
"$bin/pc98" snap bare9.png
"$bin/pc98" reset
printf 'wait 5\nsnap %s/before9.png\nkey 9\nwait 5\nsnap %s/set9.png\nkey esc\nwait 20\n' \
    "$work" "$work" >ten.input
status=0
PC98_INPUT=$work/ten.input "$bin/pc98" edit doll/ten.cnf -- "-m$work/state" >/dev/null 2>ten.err \
    || status=$?
[[ $status == 0 ]] || fail "pc98 edit of ten sets ended with $status: $(cat ten.err)"
"$pictures" outside before9.png bare0.png set9.png bare9.png || fail "key 9 did not put set 9 under the windows"

# --- a refused doll starts no kolva and leaves the image as it was ---
printf '(352,400)\n%%doll.kcf\n' >doll/nocels.cnf
cp machine.img image.before
for refused in "-s 7 $doll" "-k 3 $doll" "$work/doll/missing.cnf" "doll/nocels.cnf" \
    "$samples/doll.png"; do
    # shellcheck disable=SC2086
    if PC98_SNAPSHOT=$work/refused.png "$bin/pc98" edit $refused 2>refused.err; then
        fail "pc98 edit $refused was not refused"
    fi
    [[ -s refused.err ]] || fail "pc98 edit $refused said nothing"
    [[ -e refused.png ]] && fail "pc98 edit $refused started kolva"
    cmp -s image.before machine.img || fail "pc98 edit $refused changed the image"
done

# --- the shell: its programs work on the running machine, programs elsewhere find it in use ---
cat >shell.sh <<EOF2
#!/bin/sh
"$bin/pc98" load -s 1 doll.cnf || exit 1
"$bin/pc98" hue98 -b 50 2>>"$work/outside.txt" || exit 1
# Programs that do not hold the right: no variable, a socket that is not there, the image's own
# file, and the lock file.
for socket in "" "$work/no-socket" "$work/machine.img" "$work/machine.img.lock"; do
    PC98_LOCK_SOCKET=\$socket "$bin/pc98" load -s 2 doll.cnf 2>>"$work/outside.txt" && echo "taken with '\$socket'"
done >>"$work/outside.txt"
exit 0
EOF2
chmod +x shell.sh
# The shell button, with the screen before and after it as NAME-before.png and NAME-after.png.
shell_input() {
    printf 'wait 5\nsnap %s/%s-before.png\nclick left 524 106\nwait 20\nsnap %s/%s-after.png\nkey esc\nwait 20\n' \
        "$work" "$1" "$work" "$1" >"$1.input"
}
"$bin/pc98" reset
cp original.kcf doll/doll.kcf  # without the edit above, which recoloured set 0
status=0
shell_input shell
setsid -w env PATH="$emulator:$PATH" SHELL="$work/shell.sh" PC98_INPUT="$work/shell.input" \
    "$bin/pc98" edit "$doll" -- "-m$work/state" >/dev/null 2>shell.err || status=$?
[[ $status == 0 ]] || fail "pc98 edit with the shell ended with $status: $(cat shell.err)"
grep -q "taken" outside.txt && fail "a program outside the shell took the machine: $(cat outside.txt)"
[[ $(grep -c "is in use by another program" outside.txt) == 4 ]] \
    || fail "programs outside the shell were not all refused: $(cat outside.txt)"
# The shell's palette driver stays: kolva read DOS memory back before it wrote the image.
"$bin/pc98" info | grep "brightness 50" >/dev/null || fail "the shell's brightness was lost: $("$bin/pc98" info)"
"$pictures" outside shell-before.png bare0.png shell-after.png bare1.png \
    || fail "the shell's set 1 is not under the windows"

# --- without a terminal emulator the shell is not run, and the editor goes on ---
"$bin/pc98" reset
status=0
shell_input noterm
setsid -w env -u TERMINAL PATH="$work/empty" SHELL="$work/shell.sh" \
    PC98_INPUT="$work/noterm.input" "$bin/pc98" edit "$doll" -- "-m$work/state" \
    >/dev/null 2>noterm.err || status=$?
[[ $status == 0 ]] || fail "without a terminal emulator the editor ended with $status"
grep -q "terminal emulator" noterm.err || fail "no word on the missing terminal: $(cat noterm.err)"
"$pictures" same noterm-before.png noterm-after.png || fail "a shell ran without a terminal"

# --- a shell that makes the machine new: the editor keeps its memory and goes on ---
printf '#!/bin/sh\nexec "%s/pc98" reset\n' "$bin" >reset.sh
chmod +x reset.sh
status=0
shell_input reset
setsid -w env PATH="$emulator:$PATH" SHELL="$work/reset.sh" PC98_INPUT="$work/reset.input" \
    "$bin/pc98" edit "$doll" -- "-m$work/state" >/dev/null 2>reset.err || status=$?
[[ $status == 0 ]] || fail "after a reset in the shell the editor ended with $status: $(cat reset.err)"
grep -q "memory is kept" reset.err || fail "no word on the memory kept: $(cat reset.err)"
"$bin/pc98" info >/dev/null || fail "the image is damaged after a reset in the shell"
echo "pc98 edit, the set keys and the shell work on the running machine"
