#!/usr/bin/env bash
# Two editors on two machine images, their colour files and state files in one folder. The first
# quits with an edit and is stopped as it makes its temporary file, of the colour file or of the
# state file; meanwhile the second starts, cleans the folder of what stopped runs left, and
# ends. The first then goes on, and its save must go through: its edit in its colour file, its
# state file written, no "write error!".
#   held_temporary_files.sh KOLVA FIXTURES EVENT_CHILD WORKDIR [ROUNDS]
set -euo pipefail
kolva=$1 fixtures=$2 child=$3 work=$4 rounds=${5:-300}

rm -rf "$work"
mkdir -p "$work/shared"
"$fixtures" make "$work/a.img" driver
"$fixtures" make "$work/b.img" driver
"$fixtures" colors "$work/original.kcf"
# A raises red of set 0, entry 0 and quits by Escape. B's script runs out in its first turns,
# which ends the run with nothing saved: B needs no file that A, stopped, may hold.
printf 'click left 360 117\nclick left 361 49\nwait 3\nkey esc\n' >"$work/edit.input"
printf 'move 10 10\n' >"$work/start.input"
export PC98_DISPLAY=none
unset PC98_SNAPSHOT

lost=0 held=0 late=0
for ((round = 0; round < rounds; ++round)); do
    rm -rf "$work/shared" && mkdir "$work/shared"
    cp "$work/original.kcf" "$work/shared/a.kcf"
    cp "$work/original.kcf" "$work/shared/b.kcf"
    prefix=.kolva-save.
    ((round % 2)) && prefix=kolvastat.
    status=0
    seen=$(cd "$work/shared" && "$child" "$work/shared" stop "$prefix" \
        env "PC98_MACHINE=$work/a.img" "PC98_INPUT=$work/edit.input" "$kolva" -i -m. a.kcf \
        --then env "PC98_MACHINE=$work/b.img" "PC98_INPUT=$work/start.input" "$kolva" -i -m. b.kcf \
        2>"$work/err") || status=$?
    case $seen in
        held) held=$((held + 1)) ;;
        late) late=$((late + 1)) ;;
        *) echo "round $round: the first editor made no $prefix file"; lost=$((lost + 1)); continue ;;
    esac
    if [[ $status -ne 0 ]] || grep -q "write error" "$work/err" ||
        cmp -s "$work/shared/a.kcf" "$work/original.kcf" || [[ ! -s $work/shared/kolvastat ]]; then
        lost=$((lost + 1))
        echo "round $round ($prefix, $seen): the first editor's save was lost (status $status):"
        cat "$work/err"
    fi
done
echo "$rounds quits: $held stopped while they held their temporary file, $late after it; $lost lost"
[[ $lost -eq 0 ]]
