#!/usr/bin/env bash
# The editor killed while it saves a colour file of two hard links, which it writes in place: at
# each change it makes to the folder's files in turn, round after round (the kill lands a little
# after the change, on the way to the next). After the next start,
# which puts things right by itself and says so in one line, both links are still one file that
# holds the old bytes or the new ones whole, and nothing is left beside it.
#   linked_save_kills.sh KOLVA FIXTURES EVENT_CHILD WORKDIR [KILLS]
set -euo pipefail
kolva=$1 fixtures=$2 child=$3 work=$4 kills=${5:-200}

rm -rf "$work"
mkdir -p "$work/colours" "$work/run"
"$fixtures" make "$work/machine.img" driver
# A KISS/GS file of 20000 palettes, which the editor keeps whole: its writes take long enough for
# a kill to land inside them.
palettes=20000
{
    printf "KiSS\x10\x18\x00\x00\x10\x00\\x$(printf %02x $((palettes & 255)))\\x$(printf %02x $((palettes >> 8)))"
    head -c 20 /dev/zero
    head -c $((palettes * 48)) /dev/zero | tr '\0' '\021'
} >"$work/old.kcf"
printf 'click left 360 117\nclick left 361 49\nwait 3\nkey esc\n' >"$work/edit.input"
printf 'key esc\n' >"$work/quit.input"
export PC98_DISPLAY=none
unset PC98_SNAPSHOT

setup() {
    rm -rf "$work/colours"/* "$work/colours"/.kolva-* "$work/run"/*
    cp "$work/old.kcf" "$work/colours/c.kcf"
    ln "$work/colours/c.kcf" "$work/colours/twin.kcf"
    cp "$work/machine.img" "$work/run/machine.img"
}
# edit_run [kill N]: the editing run in run/, on ../colours/c.kcf, killed at the N-th change.
edit_run() {
    (cd "$work/run" && "$child" "$work/colours" kill "$1" env "PC98_MACHINE=$work/run/machine.img" \
        "PC98_INPUT=$work/edit.input" "$kolva" -i -m. ../colours/c.kcf 2>"$work/edit.err")
}

# A whole run gives the new bytes and the count of changes a save makes.
setup
ended=$(edit_run 1000000) || { echo "the whole run failed: $(cat "$work/edit.err")"; exit 1; }
changes=${ended#ended after }
cp "$work/colours/c.kcf" "$work/new.kcf"
if cmp -s "$work/new.kcf" "$work/old.kcf" || [[ $changes -lt 2 ]]; then
    echo "the whole run saved nothing in place ($ended); the test cannot tell old from new"
    exit 1
fi

torn=0 old=0 new=0 repaired=0 restored=0
for ((i = 0; i < kills; ++i)); do
    setup
    at=$((1 + i % changes))
    edit_run "$at" >/dev/null || true
    status=0
    (cd "$work/run" && PC98_MACHINE=$work/run/machine.img PC98_INPUT=$work/quit.input \
        "$kolva" -i -m. ../colours/c.kcf 2>"$work/next.err") || status=$?
    lines=$(grep -c "c.kcf''" "$work/next.err" || true)
    left=$(find "$work/colours" -name '.kolva-*' | wc -l)
    one_file=$([[ $(stat -c %i "$work/colours/c.kcf") == $(stat -c %i "$work/colours/twin.kcf") ]] && echo 1 || echo 0)
    if cmp -s "$work/colours/c.kcf" "$work/old.kcf"; then
        bytes=old old=$((old + 1))
    elif cmp -s "$work/colours/c.kcf" "$work/new.kcf"; then
        bytes=new new=$((new + 1))
    else
        bytes=torn
    fi
    grep -q "a save that stopped" "$work/next.err" && repaired=$((repaired + 1))
    grep -q "its previous bytes are back" "$work/next.err" && restored=$((restored + 1))
    if [[ $bytes == torn || $status -ne 0 || $left -ne 0 || $one_file -ne 1 || $lines -gt 1 ]]; then
        torn=$((torn + 1))
        echo "kill at change $at: $bytes bytes, next start status $status, $left files left," \
            "links one file: $one_file, $lines lines of c.kcf:"
        cat "$work/next.err"
    fi
done
echo "$kills kills at the $changes changes of a save: $old old, $new new; the next start put" \
    "$repaired right ($restored of them damaged, given their previous bytes back); $torn lost"
[[ $torn -eq 0 ]]
