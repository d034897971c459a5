#!/usr/bin/env bash
# Another program changes the colour file while the editor runs: in the editor's shell, vintra
# rotates it into a new file that is moved over it. The editor never writes over that file: it
# takes it into the bank when the user changed nothing (one step of the history), and otherwise
# keeps the user's colours beside it and says so. Failed saves give their reason on a second line.
# Usage: outside_change_runs.sh KOLVA FIXTURES VINTRA TERMINAL_DIR WORK_DIR
set -uo pipefail
kolva=$1 fixtures=$2 vintra=$3 terminal=$4 work=$5
rm -rf "$work" && mkdir -p "$work"
source "$(dirname "$0")/colour_file_runs_lib.sh"

# The shell runs the command of the user's own, keeping a copy of vintra's file for the checks.
cat >"$work/shell.sh" <<'EOF'
#!/bin/sh
vintra -p3 -a c.kcf > r.kcf && cp r.kcf vintra.kcf && mv r.kcf c.kcf
EOF
chmod +x "$work/shell.sh"
export SHELL=$work/shell.sh PATH=$terminal:$(dirname "$vintra"):$PATH

shell='click left 480 49\nwait 20\n'
edit='click left 360 117\nclick left 361 49\nwait 3\n'
quit_unsaved='click right 538 49\nwait 20\n'

# start NAME: a fresh folder with the standard colour file, c.kcf.
start() {
    fresh "$1"
    "$fixtures" colors "$dir/c.kcf" || fail "$1: cannot make the colour file"
    cp "$dir/c.kcf" "$work/$1/original.kcf"
}
same() { cmp -s "$dir/$1" "$2" || fail "$name: $1 is not $3"; }
# One byte apart, that byte the other's with red one level up (the old format's high nibble).
one_red_up() {
    local a=$1 b=$2 what=$3 diff
    diff=$(cmp -l "$a" "$b" 2>/dev/null)
    [[ $(wc -l <<<"$diff") -eq 1 ]] || { fail "$name: $what differs in more than one byte"; return; }
    read -r _ was now <<<"$diff"
    (($((8#$now)) == $((8#$was)) + 16)) || fail "$name: $what is not the other with red one up"
}

# Escape, or Ctrl+S, with nothing changed: vintra's file stays, and the run ends well.
for name in escape ctrl_s; do
    start $name
    keys=$shell'key esc\n'
    [[ $name == ctrl_s ]] && keys=$shell'key ctrl-s\nwait 3\n'$quit_unsaved
    run $name "$keys" c.kcf
    [[ $status -eq 0 ]] || fail "$name: status $status"
    [[ -f $dir/vintra.kcf ]] || { fail "$name: the shell did not run"; continue; }
    cmp -s "$dir/vintra.kcf" "$work/$name/original.kcf" && fail "$name: vintra changed nothing"
    same c.kcf "$dir/vintra.kcf" "vintra's file"
    [[ ! -e $dir/c.kolva.kcf ]] || fail "$name: a file was saved beside"
    err_lacks $name "write error!"
done

# The bank took vintra's file: an edit after the shell is saved over vintra's colours.
name=taken_then_edited
start $name
run $name "$shell${edit}key esc\\n" c.kcf
[[ $status -eq 0 ]] || fail "$name: status $status"
one_red_up "$dir/vintra.kcf" "$dir/c.kcf" "the saved file"

# The taking is one step of the history: Ctrl+Z after an edit takes the edit back and leaves
# vintra's colours; Ctrl+Z after the taking brings the loaded colours back, all of them, saved
# in the shape of vintra's file (its ten palettes).
name=undo_edit
start $name
run $name "$shell${edit}key ctrl-z\\nwait 3\\nkey esc\\n" c.kcf
[[ $status -eq 0 ]] || fail "$name: status $status"
same c.kcf "$dir/vintra.kcf" "vintra's file"
name=undo_taking
start $name
run $name "${shell}key ctrl-z\\nwait 3\\nkey esc\\n" c.kcf
[[ $status -eq 0 ]] || fail "$name: status $status"
head -c 320 "$work/$name/original.kcf" >"$work/$name/original_ten.kcf"
same c.kcf "$work/$name/original_ten.kcf" "the file as loaded"

# Both changed: vintra's file stays, the edit goes beside it, the message names both, and the
# run ends with status 1.
name=both_changed
start $name
run $name "$edit${shell}key esc\\n" c.kcf
[[ $status -eq 1 ]] || fail "$name: status $status"
same c.kcf "$dir/vintra.kcf" "vintra's file"
one_red_up "$work/$name/original.kcf" "$dir/c.kolva.kcf" "the file beside"
err_has $name "\`\`c.kcf'' write error!"$'\a'
err_has $name " kolva: another program changed it; kolva's colours are saved in \`\`c.kolva.kcf''"

# A dangling link: the save says why it cannot open the file, on the line below.
name=dangling_link
fresh $name
ln -s gone/c.kcf "$dir/c.kcf"
run $name "${edit}key esc\\n" c.kcf
[[ $status -eq 255 ]] || fail "$name: status $status"
err_has $name "\`\`c.kcf'' open error!"$'\a'
err_has $name " kolva: No such file or directory"
[[ -L $dir/c.kcf ]] || fail "$name: the link was replaced"

[[ $failures -eq 0 ]] && echo "all outside change runs passed"
exit $((failures > 0))
