#!/usr/bin/env bash
# The image's lock whatever name reaches the image, and the files and paths around it:
#   a hard link to the image is refused through either name, and neither changes;
#   a symbolic link shares the image's lock;
#   removing the lock file by hand while kolva holds it still refuses other programs;
#   a new file of an image write that its writer still holds is not cleaned away, a leftover
#   that nobody holds is;
#   pc98 edit takes a relative PC98_INPUT and PC98_SNAPSHOT from the folder it was started in.
#   names_and_paths.sh BIN FIXTURES SAMPLES WORKDIR
set -euo pipefail
bin=$1 fixtures=$2 samples=$3 work=$4
# shellcheck source=runs_lib.sh
source "$(dirname "$0")/runs_lib.sh"
# Runs a command that must be refused with a message holding TEXT.
refused() {
    local what=$1 text=$2 status=0
    shift 2
    "$@" >"$work/refused.out" 2>&1 || status=$?
    if [[ $status == 0 ]]; then
        fail "$what was not refused"
    elif ! grep -qF "$text" "$work/refused.out"; then
        fail "$what: unclear message: $(cat "$work/refused.out")"
    fi
}

# --- a hard link: a write through either name would part them ---
"$fixtures" make "$work/machine.img" driver
ln "$work/machine.img" "$work/second.img"
cp "$work/machine.img" "$work/before.img"
for name in second machine; do
    refused "a write through the hard link $name.img" "has 2 names (hard links)" \
        env PC98_MACHINE="$work/$name.img" "$bin/pc98" hue98 -b 30
done
cmp -s "$work/machine.img" "$work/before.img" && cmp -s "$work/second.img" "$work/before.img" ||
    fail "a hard-linked image was changed"
[[ $(stat -c %i "$work/machine.img") == $(stat -c %i "$work/second.img") ]] ||
    fail "the two names of the image were parted"
rm "$work/second.img"
PC98_MACHINE=$work/machine.img "$bin/pc98" hue98 -b 30 || fail "the image of one name again is refused"

# --- the lock while kolva holds the image: a symbolic link shares it, and a removed lock file
# still keeps other programs out ---
# The shell says "held" on the FIFO DIR/events, and kolva's end says "ended" there; the test
# keeps it open for reading and writing on descriptor 9, so that no writer waits for it.
mkfifo "$work/release" "$work/events"
exec 9<>"$work/events"
printf '#!/bin/sh\necho held >"%s"\nread -r line <"%s"\n' "$work/events" "$work/release" \
    >"$work/shell"
chmod +x "$work/shell"
printf 'key !\nwait 20\nkey esc\nwait 20\n' >"$work/kolva.input"
(
    status=0
    (cd "$work" && PATH="$(dirname "$0")/../support/terminal:$PATH" SHELL=$work/shell \
        PC98_MACHINE=$work/machine.img PC98_INPUT=$work/kolva.input exec setsid -w "$bin/kolva" \
        -i -d -m.) >"$work/kolva.out" 2>&1 || status=$?
    echo "$status" >"$work/kolva.status"
    echo ended >&9
) &
editor=$!
read -r word <&9
[[ $word == held ]] || fail "kolva ended before its shell: $(cat "$work/kolva.out")"
cp "$work/machine.img" "$work/before.img"
ln -s machine.img "$work/link.img"
refused "a program on a symbolic link to the image kolva holds" "is in use by another program" \
    env PC98_MACHINE="$work/link.img" "$bin/pc98" hue98 -b 40
rm "$work/machine.img.lock"
refused "a program after the lock file was removed" "is in use by another program" \
    env PC98_MACHINE="$work/machine.img" "$bin/pc98" hue98 -b 50
cmp -s "$work/machine.img" "$work/before.img" || fail "a refused program changed the image"
echo go >"$work/release"
wait "$editor"
status=$(cat "$work/kolva.status")
[[ $status == 0 ]] || fail "kolva ended with $status: $(cat "$work/kolva.out")"

# --- an image write's new file is the writer's while it holds it ---
mkfifo "$work/writer" "$work/locked"
leftover=$work/machine.img.tmp-Left01 writing=$work/machine.img.tmp-Write1
: >"$leftover"
: >"$writing"
# flock(1) runs its command once it holds the lock: the command says so on DIR/locked.
flock "$writing" -c "echo locked >'$work/locked'; read -r line <'$work/writer'" &
writer=$!
read -r word <"$work/locked"
PC98_MACHINE=$work/machine.img "$bin/pc98" hue98 -b 60 || fail "pc98 hue98 did not run"
[[ -e $writing ]] || fail "a new image file that its writer holds was removed"
[[ -e $leftover ]] && fail "a leftover image file that nobody holds was kept"
echo go >"$work/writer"
wait "$writer" || true
PC98_MACHINE=$work/machine.img "$bin/pc98" hue98 -b 70
[[ -e $writing ]] && fail "an image file its writer let go was kept"

# --- pc98 edit with a relative script and snapshot ---
mkdir -p "$work/from"
cp -r "$samples/doll" "$work/doll"
printf 'wait 5\nkey esc\nwait 20\n' >"$work/from/edit.input"
status=0
(cd "$work/from" && PC98_MACHINE=$work/machine.img PC98_INPUT=edit.input PC98_SNAPSHOT=shot.png \
    "$bin/pc98" edit ../doll/doll.cnf -- "-m$work") >"$work/edit.out" 2>&1 || status=$?
[[ $status == 0 ]] || fail "pc98 edit with a relative script ended with $status: $(cat "$work/edit.out")"
[[ -s $work/from/shot.png ]] || fail "the relative snapshot is not where pc98 edit was started"
[[ -e $work/doll/shot.png ]] && fail "the relative snapshot went to the doll's folder"
[[ $failed == 0 ]] && echo "one lock whatever the name, held files kept, relative paths taken"
exit "$failed"
