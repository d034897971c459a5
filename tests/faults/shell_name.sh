#!/usr/bin/env bash
# The shell's name is a program, never a command line: a $SHELL that a shell would split or
# expand runs nothing, with a terminal (a pseudo-terminal of script(1)) and without one (a
# terminal emulator whose -e hands its words to a shell, as many do); kolva says that the
# shell is no program and goes on to its end, which saves the colour file.
#   shell_name.sh KOLVA FIXTURES SUPPORT WORKDIR
set -euo pipefail
kolva=$1 fixtures=$2 support=$3 work=$4
# shellcheck source=runs_lib.sh
source "$(dirname "$0")/runs_lib.sh"
# Open the shell, then an edit (a cell's red raised) and Escape, which saves it.
printf 'key !\nwait 20\nclick left 360 117\nwait 20\nclick left 361 49\nwait 20\nkey esc\nwait 20\n' \
    >"$work/input"
"$fixtures" colors "$work/colours.kcf"

case_number=0
try_shell() {
    local where=$1 shell=$2 dir status=0
    case_number=$((case_number + 1))
    dir=$work/$where-$case_number
    mkdir -p "$dir"
    "$fixtures" make "$dir/machine.img" driver
    cp "$work/colours.kcf" "$dir/kolvatemp.kcf"
    local run=(env SHELL="$shell" PC98_MACHINE="$dir/machine.img" PC98_INPUT="$work/input"
        "$kolva" -i -d -m.)
    if [[ $where == terminal ]]; then
        # script(1) gives kolva a terminal of its own; its output goes to the file it writes.
        (cd "$dir" && script -qec "$(printf '%q ' "${run[@]}") 2>kolva.err" /dev/null) \
            >"$dir/typescript" 2>&1 </dev/null || status=$?
    else
        (cd "$dir" && PATH="$support/parsing_terminal:$PATH" setsid -w "${run[@]}") \
            >"$dir/kolva.out" 2>"$dir/kolva.err" </dev/null || status=$?
    fi
    [[ -e $dir/INJ ]] && fail "$where: SHELL='$shell' ran a command"
    [[ $status == 0 ]] || fail "$where: SHELL='$shell': kolva ended with $status: $(cat "$dir/kolva.err")"
    grep -qF "the shell \`$shell' (\$SHELL) is no program" "$dir/kolva.err" ||
        fail "$where: SHELL='$shell': no word of it: $(cat "$dir/kolva.err")"
    cmp -s "$dir/kolvatemp.kcf" "$work/colours.kcf" &&
        fail "$where: SHELL='$shell': the editor did not go on to save its edit"
    return 0
}

for where in terminal emulator; do
    for shell in "x; touch INJ" '$(touch INJ)' "/bin/sh -c 'touch INJ'" "$work/no-such-shell"; do
        try_shell "$where" "$shell"
    done
done
[[ $failed == 0 ]] && echo "no \$SHELL ran a command, and the editor went on"
exit "$failed"
