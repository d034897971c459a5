# What the runs of pc98 on dolls share: a machine image of their own, a fresh copy of the
# fixture doll to damage, and checks of the screen and of refusals. Sourced with $bin, $fixture,
# $work and $pictures set and $work made.
export PC98_MACHINE=$work/machine.img PC98_DISPLAY=none
unset PC98_INPUT PC98_SNAPSHOT PC98_MEMORY_KB
failures=0
failed() { echo "FAIL: $*"; cat "$work/err"; failures=$((failures + 1)); }
# A fresh copy of the fixture doll to damage.
doll() {
    rm -rf "$work/doll" && cp -r "$fixture" "$work/doll"
}
shows() {  # shows DESCRIPTION EXPECTED_GRID: the screen is the grid worked out by hand
    "$bin/pc98" snap "$work/screen.png" 2>"$work/err" || { failed "$1: snap"; return; }
    "$pictures" grid "$2" "$work/screen.png" 2>"$work/err" || failed "$1: the screen"
}
refused() {  # refused DESCRIPTION MESSAGE_PART COMMAND...: status 1, the message, image unchanged
    local what=$1 part=$2 status
    shift 2
    cp "$PC98_MACHINE" "$work/before.img"
    "$@" >"$work/out" 2>"$work/err"
    status=$?
    [[ $status -eq 1 ]] || failed "$what: exit status $status, not 1"
    grep -qF -- "$part" "$work/err" || failed "$what: the message lacks '$part'"
    cmp -s "$work/before.img" "$PC98_MACHINE" || failed "$what: the image changed"
}
