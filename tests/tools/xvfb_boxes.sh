#!/usr/bin/env bash
# What the artist sees on the desktop, under Xvfb: the box of a refused doll holds the reasons
# that led to the refusal; the warnings of a doll come in one box before the editor opens, and
# a set key shows in a box only those not shown yet; a set key for a set the doll lacks flashes
# the window. xdotool finds each box by its name; the boxes' text is read from the log of the
# preloaded SDL calls. Standard error goes to a file, as from a desktop start.
# Usage: xvfb_boxes.sh BIN_DIR SAMPLES_DIR WORK_DIR SDL_CALLS_LIBRARY.
# Exit 77: skipped (no kolva, no Xvfb or no xdotool).
set -euo pipefail
bin=$(cd "$1" && pwd) samples=$(cd "$2" && pwd) work=$3 calls_library=$4
here=$(cd "$(dirname "$0")" && pwd)

source "$here/xvfb_session.sh"
begin_kolva_window_test "$bin" "$samples" "$work" Xvfb xdotool
export PC98_SCALE=2
calls_log=$work/calls.log
: >"$calls_log"

fail() {
    echo "$1"
    echo "--- standard error:"
    cat "$work/edit.err"
    echo "--- the SDL calls' boxes:"
    grep -v "^\(present\|upload\|idle\)" "$calls_log" || true
    exit 1
}
# Starts pc98 edit on the doll in the background, with the SDL calls logged; xdotool reads a
# window's plain name only when it is in the C locale's text, which SDL's box writes it in when
# the program's locale is C.
start_edit() {
    (cd "$work" && LC_ALL=C SDL_CALLS_LOG=$calls_log LD_PRELOAD=$calls_library \
        exec "$bin/pc98" edit "$1" -- "-m$work") >"$work/edit.out" 2>"$work/edit.err" &
    kolva_pid=$!
}
close_box() {
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    xdotool key --window "$1" Return
}
logged() { grep -cxF -- "$1" "$calls_log" || true; }

start_xvfb

# --- a doll whose set 0 has no cel left: the box holds the refusal and each reason ---
cp -r "$samples/doll" "$work/refused"
rm "$work/refused/"*.cel
start_edit refused/doll.cnf
box=$(wait_for_window "pc98 edit cannot start") || fail "no box of the refused doll"
for line in "text \`doll.cnf': set 0 (line 11) has no cel that can be drawn: all its 5 cels are left out" \
    "text \`hat.cel' cannot be opened: No such file or directory (\`doll.cnf' line 6); the cel is left out" \
    "text \`body.cel' cannot be opened: No such file or directory (\`doll.cnf' line 10); the cel is left out"; do
    [[ $(logged "$line") == 1 ]] || fail "the refusal's box lacks: $line"
done
grep -q "machine is unchanged" "$work/edit.err" || fail "no message on standard error"
close_box "$box"
wait_for_kolva_end
[[ $status -eq 1 ]] || fail "the refused doll ended with status $status"

# --- a doll with a missing cel in every set and one in set 1 ---
cp -r "$samples/doll" "$work/warned"
sed -i 's/^\$0 /#4 lost.cel\n#5 gone.cel :1\n$0 /' "$work/warned/doll.cnf"
lost="text \`lost.cel' cannot be opened: No such file or directory (\`doll.cnf' line 11); the cel is left out"
gone="text \`gone.cel' cannot be opened: No such file or directory (\`doll.cnf' line 12); the cel is left out"
start_edit warned/doll.cnf
box=$(wait_for_window "pc98 edit: warnings about doll\.cnf") || fail "no box of the doll's warnings"
[[ $(logged "$lost") == 1 ]] || fail "the box of warnings lacks the missing cel"
[[ $(logged "$gone") == 0 ]] || fail "the box of set 0 names a cel of set 1"
close_box "$box"
window=$(wait_for_window "kolva - doll\.kcf \(doll\.cnf, set 0\)") || fail "no editor after the box"
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --window "$window" 1
box=$(wait_for_window "kolva: warnings about set 1 of doll\.cnf") || fail "no box after key 1"
[[ $(logged "$gone") == 1 ]] || fail "set 1's box lacks its missing cel"
[[ $(logged "$lost") == 1 ]] || fail "set 1's box shows set 0's warning again"
close_box "$box"
wait_for_window "kolva - doll\.kcf \(doll\.cnf, set 1\)" >/dev/null || fail "key 1 left the title"
# Key 7: the doll has no set 7, and the window flashes.
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --window "$window" 7
for _ in $(seq 300); do
    [[ $(logged flash) -ge 1 ]] && break
    sleep 0.1
done
[[ $(logged flash) -ge 1 ]] || fail "key 7 did not flash the window"
# Back to set 0 and to set 1: nothing new, no box.
xdotool key --window "$window" 0
wait_for_window "kolva - doll\.kcf \(doll\.cnf, set 0\)" >/dev/null || fail "key 0 left the title"
xdotool key --window "$window" 1
wait_for_window "kolva - doll\.kcf \(doll\.cnf, set 1\)" >/dev/null || fail "key 1 again left the title"
xdotool key --window "$window" Escape 2>/dev/null || true
wait_for_kolva_end
[[ $status -eq 0 ]] || fail "pc98 edit ended with status $status"
[[ $(grep -c "^box " "$calls_log") == 3 ]] || fail "a set shown again brought a box"
[[ $(grep -c "gone.cel" "$work/edit.err") == 1 ]] || fail "set 1's warning is not given once"
echo "the boxes hold the reasons and the warnings, each once; the bell flashes the window"
