#!/usr/bin/env bash
# The doll under kolva is the one the machine's record of its screen names, under Xvfb: after a
# shell runs `pc98 load -s 1` the title says set 1 and key 2 then shows set 2; a kolva started
# from the shell after `pc98 load -s 2` names set 2.
# Usage: xvfb_doll_record.sh BIN_DIR SAMPLES_DIR WORK_DIR. Exit 77: skipped (no kolva or no Xvfb).
set -euo pipefail
bin=$(cd "$1" && pwd) samples=$(cd "$2" && pwd) work=$3
here=$(cd "$(dirname "$0")" && pwd)

source "$here/xvfb_session.sh"
begin_kolva_window_test "$bin" "$samples" "$work" Xvfb xdotool
export PC98_SCALE=2
emulator=$(cd "$here/../support/terminal" && pwd)
fail() {
    echo "$1"
    echo "--- kolva's standard error:"
    cat "$work/kolva.err"
    exit 1
}
cp -r "$samples/doll" "$work/doll"

# The shell's first run draws set 1; its second draws set 2 and starts another kolva there.
cat >"$work/shell.sh" <<EOF2
#!/bin/sh
if [ -e "$work/shell-ran" ]; then
    "$bin/pc98" load -s 2 doll.cnf && exec "$bin/kolva" "-m$work" doll.kcf
fi
: >"$work/shell-ran"
exec "$bin/pc98" load -s 1 doll.cnf
EOF2
chmod +x "$work/shell.sh"

start_xvfb
PATH="$emulator:$PATH" SHELL="$work/shell.sh" "$bin/pc98" edit "$work/doll/doll.cnf" -- "-m$work" \
    >"$work/kolva.out" 2>"$work/kolva.err" &
kolva_pid=$!
window=$(wait_for_window "kolva - doll\.kcf \(doll\.cnf, set 0\)") || fail "no window titled with set 0"
xdotool windowfocus --sync "$window" 2>/dev/null || true
# The shell button of the main window at its default place, 352, 40.
shell_x=$(((352 + 119 + 8) * 2)) shell_y=$(((40 + 1 + 8) * 2))
xdotool mousemove --window "$window" "$shell_x" "$shell_y" click 1
wait_for_window "kolva - doll\.kcf \(doll\.cnf, set 1\)" >/dev/null ||
    fail "after the shell's pc98 load -s 1 the title does not say set 1"
xdotool key --window "$window" 2
wait_for_window "kolva - doll\.kcf \(doll\.cnf, set 2\)" >/dev/null || fail "key 2 did not show set 2"
xdotool key --window "$window" 0
wait_for_window "kolva - doll\.kcf \(doll\.cnf, set 0\)" >/dev/null || fail "key 0 did not show set 0"

xdotool mousemove --window "$window" "$shell_x" "$shell_y" click 1
inner=$(wait_for_window "kolva - doll\.kcf \(doll\.cnf, set 2\)") ||
    fail "the kolva started from the shell after pc98 load -s 2 does not name set 2"
[[ $inner != "$window" ]] || fail "the first kolva's window took the second's title"
xdotool windowfocus --sync "$inner" 2>/dev/null || true
xdotool key --window "$inner" Escape 2>/dev/null || true
for _ in $(seq 300); do
    xdotool search --onlyvisible --name "^kolva" 2>/dev/null | grep -x "$inner" >/dev/null || break
    sleep 0.1
done
found=$(wait_for_window "kolva - doll\.kcf \(doll\.cnf, set 2\)") || fail "the first kolva did not follow set 2"
[[ $found == "$window" ]] || fail "another window has the first kolva's title"
xdotool key --window "$window" Escape 2>/dev/null || true
wait_for_kolva_end
[[ $status -eq 0 ]] || fail "pc98 edit ended with status $status"
echo "the title and the set keys follow the doll the screen shows"
