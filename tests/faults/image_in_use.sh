#!/usr/bin/env bash
# A second program started on a machine image that a running editor holds: the editor and the
# host tool are refused with a message that names the image, and change nothing; vintra, which
# only reads the image, still runs.
#   image_in_use.sh KOLVA PC98 VINTRA TEST_MACHINE EDITOR_FILES PICTURE WORKDIR
set -euo pipefail
kolva=$1 pc98=$2 vintra=$3 test_machine=$4 editor_files=$5 picture=$6 work=$7

rm -rf "$work"
mkdir -p "$work/first" "$work/second"
image=$work/machine.img
"$test_machine" make "$image" driver
"$editor_files" colors "$work/first/kolvatemp.kcf"
cp "$work/first/kolvatemp.kcf" "$work/second/kolvatemp.kcf"
cp "$image" "$work/before.img"
export PC98_MACHINE=$image PC98_DISPLAY=none

# The first editor idles for a long while (each wait is one retrace on the virtual clock).
printf 'wait 2000000\nkey esc\n' > "$work/first.txt"
(cd "$work/first" && PC98_INPUT=$work/first.txt exec "$kolva" -i -m.) >"$work/first.out" 2>&1 &
first=$!
trap 'kill -KILL "$first" 2>/dev/null || true' EXIT
# Read from the kernel's table of locks: taking the lock to look could make the editor itself
# find the image in use.
lock_held() {
    [[ -e $image.lock ]] || return 1
    local inode
    inode=$(stat -c %i "$image.lock")
    awk -v inode="$inode" '$2 == "FLOCK" { n = split($6, id, ":"); if (id[n] == inode) found = 1 }
        END { exit !found }' /proc/locks
}
for ((i = 0; i < 200; ++i)); do
    lock_held && break
    sleep 0.05
done
if ! lock_held; then
    echo "the first editor never took the image's lock"
    cat "$work/first.out"
    exit 1
fi

failed=0
expect_refused() {
    local what=$1 status=0
    shift
    "$@" >"$work/second.out" 2>&1 || status=$?
    local message
    message=$(cat "$work/second.out")
    if [[ $status -eq 0 ]]; then
        echo "$what ran on an image in use"
        failed=1
    elif [[ $message != *"machine image $image is in use by another program"* ]]; then
        echo "$what: unclear message: $message"
        failed=1
    else
        echo "$what refused: $message"
    fi
}
printf 'key esc\n' > "$work/second.txt"
expect_refused "a second editor" \
    env -C "$work/second" PC98_INPUT="$work/second.txt" "$kolva" -i -m.
expect_refused "pc98 load" "$pc98" load "$picture"
expect_refused "pc98 hue98" "$pc98" hue98 -b 50

cmp -s "$work/second/kolvatemp.kcf" "$work/first/kolvatemp.kcf" ||
    { echo "the refused editor changed its colour file"; failed=1; }
[[ ! -e $work/second/kolvastat ]] || { echo "the refused editor wrote its state file"; failed=1; }
cmp -s "$image" "$work/before.img" || { echo "a refused program changed the image"; failed=1; }
if ! "$vintra" -p0 "$work/first/kolvatemp.kcf" >/dev/null 2>"$work/vintra.out"; then
    echo "vintra, which only reads the image, did not run: $(cat "$work/vintra.out")"
    failed=1
fi
kill -0 "$first" 2>/dev/null || { echo "the first editor ended too early"; failed=1; }
exit "$failed"
