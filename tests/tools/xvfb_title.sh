#!/usr/bin/env bash
# kolva's window title and its message boxes under Xvfb. The title names the colour file; an edit
# marks it and Ctrl+S takes the mark away again. A save that finds the file changed by another
# program shows a box naming the file that keeps kolva's colours. A start on a machine without
# the palette driver ends in a message box that says so, after the message on standard error.
# Usage: xvfb_title.sh BIN_DIR SAMPLES_DIR WORK_DIR. Exit 77: skipped (no kolva or no Xvfb).
set -euo pipefail
bin=$(cd "$1" && pwd) samples=$(cd "$2" && pwd) work=$3
here=$(cd "$(dirname "$0")" && pwd)

source "$here/xvfb_session.sh"
begin_kolva_window_test "$bin" "$samples" "$work" Xvfb xdotool
export PC98_SCALE=2


fail() {
    echo "$1"
    echo "--- kolva's standard error:"
    cat "$work/kolva.err"
    exit 1
}

start_xvfb
(cd "$work" && exec "$bin/kolva" "-m$work" colours.kcf) >"$work/kolva.out" 2>"$work/kolva.err" &
kolva_pid=$!
window=$(wait_for_window "kolva - colours\.kcf") || fail "no window titled with the colour file"
xdotool windowfocus --sync "$window" 2>/dev/null || true

# A click on set 0, entry 1 and one on the red button raise a level: the bank is edited.
scale=2 main_x=352 main_y=40
xdotool mousemove --window "$window" $(((main_x + 2 + 12 + 6) * scale)) $(((main_y + 57 + 14 + 6) * scale))
xdotool click 1
xdotool mousemove --window "$window" $(((main_x + 1 + 8) * scale)) $(((main_y + 1 + 8) * scale))
xdotool click 1
wait_for_window "kolva - \*colours\.kcf" >/dev/null || fail "the edit left the title unmarked"

xdotool key --window "$window" ctrl+s
found=$(wait_for_window "kolva - colours\.kcf") || fail "the title kept its mark after Ctrl+S"
[[ $found == "$window" ]] || fail "another window has the title"
echo "after Ctrl+S: $(xdotool getwindowname "$window")"

xdotool key --window "$window" Escape 2>/dev/null || true  # the window may close at the press
wait_for_kolva_end
[[ $status -eq 0 ]] || fail "kolva ended with status $status"

# pc98 edit over the sample doll: the title names the doll and its set, and after a set key the
# set drawn now.
cp -r "$samples/doll" "$work/doll"
"$bin/pc98" edit "$work/doll/doll.cnf" -- "-m$work" >"$work/kolva.out" 2>"$work/kolva.err" &
kolva_pid=$!
window=$(wait_for_window "kolva - doll\.kcf \(doll\.cnf, set 0\)") || fail "no window titled with the doll"
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --window "$window" 2
wait_for_window "kolva - doll\.kcf \(doll\.cnf, set 2\)" >/dev/null || fail "key 2 left the title at set 0"
xdotool key --window "$window" Escape 2>/dev/null || true
wait_for_kolva_end
[[ $status -eq 0 ]] || fail "pc98 edit ended with status $status"

# Another program changes the colour file while the user has an edit: Ctrl+S writes nothing over
# it, and a box on the desktop names the file that keeps kolva's colours; so does the end.
(cd "$work" && LC_ALL=C exec "$bin/kolva" "-m$work" colours.kcf) >"$work/kolva.out" 2>"$work/kolva.err" &
kolva_pid=$!
window=$(wait_for_window "kolva - colours\.kcf") || fail "no window for the change by another program"
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool mousemove --window "$window" $(((main_x + 2 + 12 + 6) * scale)) $(((main_y + 57 + 14 + 6) * scale))
xdotool click 1
xdotool mousemove --window "$window" $(((main_x + 1 + 8) * scale)) $(((main_y + 1 + 8) * scale))
xdotool click 1
wait_for_window "kolva - \*colours\.kcf" >/dev/null || fail "the edit left the title unmarked"
cp "$work/colours.kcf" "$work/other.kcf"
printf '\x42' | dd of="$work/other.kcf" bs=1 seek=40 conv=notrunc status=none
cp "$work/other.kcf" "$work/other.want" && mv "$work/other.kcf" "$work/colours.kcf"
for key in ctrl+s Escape; do
    xdotool key --window "$window" "$key" 2>/dev/null || true
    box=$(wait_for_window "kolva: file not overwritten") || fail "no box after $key"
    cmp -s "$work/colours.kcf" "$work/other.want" || fail "$key wrote over the other program's file"
    [[ -s $work/colours.kolva.kcf ]] || fail "$key saved nothing beside the file"
    xdotool windowfocus --sync "$box" 2>/dev/null || true
    xdotool key --window "$box" Return
done
wait_for_kolva_end
[[ $status -eq 1 ]] || fail "the end that kept kolva's colours beside ended with status $status"
grep -qF "kolva's colours are saved in \`\`colours.kolva.kcf''" "$work/kolva.err" ||
    fail "the message does not name the file beside"

# No driver: the box comes once kolva's window is gone, titled for the failed start. xdotool
# reads a window's plain name only when it is in the C locale's text, which SDL's box writes it
# in when the program's locale is C.
"$bin/pc98" reset
(cd "$work" && LC_ALL=C exec "$bin/kolva" "-m$work" colours.kcf) >"$work/kolva.out" 2>"$work/kolva.err" &
kolva_pid=$!
box=$(wait_for_window "kolva cannot start") || fail "no message box of the failed start"
grep -q "Resident palette not found!" "$work/kolva.err" || fail "no message on standard error"
grep -q "pc98 hue98 FILE" "$work/kolva.err" || fail "no hint on standard error"
xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key --window "$box" Return
wait_for_kolva_end
[[ $status -eq 255 ]] || fail "the failed start ended with status $status"
