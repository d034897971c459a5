#!/usr/bin/env bash
# How the machine's programs write their files, run as a user runs them: `pc98 reset` over what
# lies in the image's place, a file-size limit, snapshots, permission bits and symbolic links of
# the files replaced, and the new files a killed writer left behind.
# Usage: file_writes.sh BIN_DIR SAMPLES_DIR WORK_DIR
set -uo pipefail
bin=$1 samples=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
export PC98_DISPLAY=none
unset PC98_INPUT PC98_SNAPSHOT PC98_MEMORY_KB
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# run NAME COMMAND...: status in $status, messages in $work/NAME.err
run() {
    local name=$1
    shift
    "$@" >"$work/$name.out" 2>"$work/$name.err"
    status=$?
}
err_has() { grep -qF -- "$2" "$work/$1.err" || { fail "$1: the messages lack '$2'"; cat "$work/$1.err"; }; }
# Files in a folder besides the ones named.
others() {
    local folder=$1
    shift
    (cd "$folder" && ls -A | grep -vxF "$(printf '%s\n' "$@")")
}
root=0
[[ $(id -u) -eq 0 ]] && root=1

# --- pc98 reset -------------------------------------------------------------------------------
# A folder in the image's place is refused and left as it is.
mkdir -p "$work/reset/home/keep"
echo precious >"$work/reset/home/keep/file"
run reset_folder env PC98_MACHINE="$work/reset/home" "$bin/pc98" reset
[[ $status -ne 0 ]] || fail "reset_folder: status 0"
err_has reset_folder "$work/reset/home"
[[ -f $work/reset/home/keep/file && ! -e $work/reset/home.damaged ]] || fail "reset_folder: the folder was moved"

# A damaged image is kept aside, and a second one beside the first under a number.
image=$work/reset/machine.img
printf 'first damaged image' >"$image"
run reset_damaged env PC98_MACHINE="$image" "$bin/pc98" reset
[[ $status -eq 0 ]] || fail "reset_damaged: status $status"
err_has reset_damaged "kept as $image.damaged"
printf 'second damaged image' >"$image"
run reset_damaged_again env PC98_MACHINE="$image" "$bin/pc98" reset
[[ $status -eq 0 ]] || fail "reset_damaged_again: status $status"
err_has reset_damaged_again "kept as $image.damaged.1"
[[ $(cat "$image.damaged" 2>/dev/null) == "first damaged image" ]] || fail "reset: the first damaged copy was overwritten"
[[ $(cat "$image.damaged.1" 2>/dev/null) == "second damaged image" ]] || fail "reset: the second damaged copy is missing"
run reset_good env PC98_MACHINE="$image" "$bin/pc98" info
[[ $status -eq 0 ]] || fail "reset: the new image does not boot"

# The lock comes first: with the image in use nothing is moved aside.
printf 'damaged while in use' >"$image"
run reset_in_use flock "$image.lock" env PC98_MACHINE="$image" "$bin/pc98" reset
[[ $status -ne 0 ]] || fail "reset_in_use: status 0"
err_has reset_in_use "in use by another program"
[[ $(cat "$image") == "damaged while in use" && ! -e $image.damaged.2 ]] || fail "reset_in_use: the image was moved aside"

# A file that cannot be read is refused and left where it is. Root reads every file, so a run
# as root tries it as the user nobody, in a folder anyone may write.
as_user=()
if [[ $root -eq 1 ]]; then
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    "${as_user[@]}" true 2>/dev/null || as_user=(skip)
fi
if [[ ${as_user[0]:-} != skip ]]; then
    mkdir -p "$work/unreadable" && chmod 1777 "$work/unreadable" && chmod 755 "$work"
    # The user nobody may not reach a folder deep in someone's home.
    [[ $root -eq 0 ]] || "${as_user[@]}" test -w "$work/unreadable" || as_user=(skip)
fi
if [[ ${as_user[0]:-} != skip ]]; then
    printf 'private' >"$work/unreadable/machine.img"
    chmod 000 "$work/unreadable/machine.img"
    run reset_unreadable env PC98_MACHINE="$work/unreadable/machine.img" "${as_user[@]}" "$bin/pc98" reset
    [[ $status -ne 0 ]] || fail "reset_unreadable: status 0"
    err_has reset_unreadable "cannot be read"
    [[ $(cat "$work/unreadable/machine.img") == private && ! -e $work/unreadable/machine.img.damaged ]] ||
        fail "reset_unreadable: the image was moved"
fi

# Nor is anything but a regular file moved: a named pipe (which a reader would wait on forever).
mkfifo "$work/reset/pipe.img"
run reset_pipe timeout 30 env PC98_MACHINE="$work/reset/pipe.img" "$bin/pc98" reset
[[ $status -ne 0 && $status -ne 124 ]] || fail "reset_pipe: status $status"
err_has reset_pipe "not a regular file"
[[ -p $work/reset/pipe.img && ! -e $work/reset/pipe.img.damaged ]] || fail "reset_pipe: the pipe was moved"

# --- A file-size limit ----------------------------------------------------------------------
export PC98_MACHINE=$work/limit/machine.img
mkdir -p "$work/limit"
"$bin/pc98" reset && "$bin/pc98" hue98 && "$bin/pc98" snap "$work/limit/shot.png" || fail "limit: cannot set up"
cp "$PC98_MACHINE" "$work/limit.image.before"
cp "$work/limit/shot.png" "$work/limit.shot.before"
limited() {  # limited NAME KB COMMAND...: the command under a file-size limit of KB kilobytes
    local name=$1 kb=$2
    shift 2
    run "$name" bash -c 'ulimit -f "$0" && exec "$@"' "$kb" "$@"
    [[ $status -ne 0 && $status -lt 128 ]] || fail "$name: status $status"
    err_has "$name" "File too large"
    cmp -s "$PC98_MACHINE" "$work/limit.image.before" || fail "$name: the image changed"
    cmp -s "$work/limit/shot.png" "$work/limit.shot.before" || fail "$name: the snapshot changed"
    local left
    left=$(others "$work/limit" machine.img machine.img.lock shot.png kolvastat colours.kcf)
    [[ -z $left ]] || fail "$name: left behind: $left"
}
limited load_limited 64 "$bin/pc98" load "$samples/doll.png"
# The screen as the sample fills it makes a snapshot larger than a kilobyte.
"$bin/pc98" load "$samples/doll.png" && cp "$PC98_MACHINE" "$work/limit.image.before"
limited snap_limited 1 "$bin/pc98" snap "$work/limit/shot.png"
printf 'key esc\n' >"$work/esc.input"
(cd "$work/limit" && limited kolva_limited 64 env PC98_INPUT="$work/esc.input" "$bin/kolva" -i -m. colours.kcf)
# The snapshot at the end and the script's snapshot are larger than the limit.
(cd "$work/limit" && limited kolva_snapshot_limited 1 env PC98_INPUT="$work/esc.input" \
    PC98_SNAPSHOT="$work/limit/shot.png" "$bin/kolva" -i -m. colours.kcf)
printf 'snap %s\nkey esc\n' "$work/limit/shot.png" >"$work/snap.input"
(cd "$work/limit" && limited script_snap_limited 1 env PC98_INPUT="$work/snap.input" \
    "$bin/kolva" -i -m. colours.kcf)

# --- Snapshots replace the file by a rename --------------------------------------------------
# A second name of the old snapshot keeps the old picture: the new one is a file of its own.
ln "$work/limit/shot.png" "$work/shot-link.png"
"$bin/pc98" snap "$work/limit/shot.png" || fail "snap: status $?"
cmp -s "$work/shot-link.png" "$work/limit.shot.before" || fail "snap: the snapshot was written in place"
cmp -s "$work/limit/shot.png" "$work/limit.shot.before" && fail "snap: the snapshot is not the new screen"

# --- Permission bits and symbolic links ------------------------------------------------------
mkdir -p "$work/modes/real" "$work/modes/run"
export PC98_MACHINE=$work/modes/real/machine.img
"$bin/pc98" reset || fail "modes: cannot set up"
chmod 0644 "$PC98_MACHINE"
"$bin/pc98" load "$samples/doll.png" || fail "modes: load failed"
[[ $(stat -c %a "$PC98_MACHINE") == 644 ]] || fail "modes: the image became $(stat -c %a "$PC98_MACHINE")"
ln -s real/machine.img "$work/modes/link.img"
PC98_MACHINE=$work/modes/link.img "$bin/pc98" hue98 -b 50 || fail "modes: hue98 through a link"
[[ -L $work/modes/link.img ]] || fail "modes: the link to the image was replaced"
grep -qF "brightness 50%" <(PC98_MACHINE=$PC98_MACHINE "$bin/pc98" info) || fail "modes: the image the link leads to was not written"
[[ $(stat -c %a "$PC98_MACHINE") == 644 ]] || fail "modes: the image through the link became $(stat -c %a "$PC98_MACHINE")"

# kolva's state file, a link to a file with bits of its own.
printf 'position 352, 40\n' >"$work/modes/real/kolvastat"
chmod 0640 "$work/modes/real/kolvastat"
ln -s ../real/kolvastat "$work/modes/run/kolvastat"
(cd "$work/modes/run" && PC98_INPUT="$work/esc.input" "$bin/kolva" -i -m. colours.kcf >/dev/null 2>&1) ||
    fail "modes: kolva failed"
[[ -L $work/modes/run/kolvastat ]] || fail "modes: the link to the state file was replaced"
grep -qF "files.sort" "$work/modes/real/kolvastat" || fail "modes: the state file the link leads to was not written"
[[ $(stat -c %a "$work/modes/real/kolvastat") == 640 ]] || fail "modes: the state file became $(stat -c %a "$work/modes/real/kolvastat")"

# --- New files a killed writer left -----------------------------------------------------------
# A writer killed between making its new image file and the rename leaves it beside the image;
# the next writer removes it, and nothing else.
export PC98_MACHINE=$work/stale/machine.img
mkdir -p "$work/stale"
"$bin/pc98" reset || fail "stale: cannot set up"
printf 'unfinished' >"$work/stale/machine.img.tmp-Ab12Cd"
printf 'mine' >"$work/stale/machine.img.backup"
printf 'mine' >"$work/stale/machine.img.tmp-notes"
"$bin/pc98" info >/dev/null || fail "stale: info failed"
[[ -e $work/stale/machine.img.tmp-Ab12Cd ]] || fail "stale: a reader removed a writer's file"
"$bin/pc98" hue98 || fail "stale: hue98 failed"
[[ ! -e $work/stale/machine.img.tmp-Ab12Cd ]] || fail "stale: the killed writer's file is still there"
[[ -e $work/stale/machine.img.backup && -e $work/stale/machine.img.tmp-notes ]] || fail "stale: other files were removed"

[[ $failures -eq 0 ]] && echo "all file write runs passed"
exit $((failures > 0))
