#!/usr/bin/env bash
# A second program started on a machine image that a running editor holds: the editor and the
# host tool are refused with a message that names the image, and change nothing; vintra, which
# only reads the image, still runs.
#   image_in_use.sh KOLVA PC98 VINTRA FIXTURES PICTURE WORKDIR
set -euo pipefail
kolva=$1 pc98=$2 vintra=$3 fixtures=$4 picture=$5 work=$6

rm -rf "$work"
mkdir -p "$work/first" "$work/second"
image=$work/machine.img
"$fixtures" make "$image" driver
"$fixtures" colors "$work/first/kolvatemp.kcf"
cp "$work/first/kolvatemp.kcf" "$work/second/kolvatemp.kcf"
export PC98_MACHINE=$image PC98_DISPLAY=none
# Without a terminal the shell runs in the stand-in for the desktop's terminal emulator.
export PATH=$(cd "$(dirname "$0")/../support/terminal" && pwd):$PATH

# The first editor, started with -d, opens its shell at once: the shell, which runs while the
# editor holds the image, says so in a file and waits until the test lets it go. Nothing here
# takes the image's lock to see whether the editor holds it.
held=$work/first.holds-image release=$work/first.release
mkfifo "$release"
exec 3<>"$release"  # with the test holding it open, the shell waits for a line, not a writer
printf '#!/bin/sh\n: >"%s"\nread -r line <"%s"\n' "$held" "$release" >"$work/first-shell"
chmod +x "$work/first-shell"
printf 'key !\nkey esc\n' >"$work/first.txt"
(cd "$work/first" && SHELL=$work/first-shell PC98_INPUT=$work/first.txt exec "$kolva" -i -d -m.) \
    >"$work/first.out" 2>&1 </dev/null 3>&- &
first=$!
trap 'echo >&3; kill -KILL "$first" 2>/dev/null || true' EXIT
until [[ -e $held ]]; do
    if ! kill -0 "$first" 2>/dev/null; then
        echo "the first editor ended before it held the image"
        cat "$work/first.out"
        exit 1
    fi
    sleep 0.05
done
# The editor wrote the machine to the image before its shell; from here on nothing changes it.
cp "$image" "$work/before.img"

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

# The first editor goes on from its shell and ends with Escape, as any run does.
kill -0 "$first" 2>/dev/null || { echo "the first editor ended too early"; failed=1; }
echo >&3
status=0
wait "$first" || status=$?
trap - EXIT
if [[ $status -ne 0 ]]; then
    echo "the first editor ended with status $status"
    cat "$work/first.out"
    failed=1
fi
exit "$failed"
