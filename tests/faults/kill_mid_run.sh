#!/usr/bin/env bash
# The editor killed at any moment of a run, its saves included: the machine image and the colour
# file must each be either the old file or the new one, never a torn one, and the image must
# still boot.
#   kill_mid_run.sh KOLVA PC98 FIXTURES WORKDIR [KILLS]
set -euo pipefail
kolva=$1 pc98=$2 fixtures=$3 work=$4 kills=${5:-24}

rm -rf "$work"
mkdir -p "$work/old" "$work/new" "$work/run"
"$fixtures" make "$work/old/machine.img" driver
"$fixtures" colors "$work/old/kolvatemp.kcf"
# Select a cell, raise its red twice, end with Escape: the colour file and the image change.
printf 'wait 5\nclick left 360 117\nwait 20\nclick left 361 49\nwait 20\nclick left 361 49\nwait 20\nkey esc\n' \
    > "$work/input.txt"
export PC98_DISPLAY=none PC98_INPUT=$work/input.txt

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
run_in() {
    cp "$work/old/machine.img" "$work/old/kolvatemp.kcf" "$1/"
    (cd "$1" && PC98_MACHINE=$1/machine.img exec "$kolva" -i -m.) >"$1/out.txt" 2>&1
}

start=$(now_ms)
run_in "$work/new"
duration=$(( $(now_ms) - start + 1 ))
if cmp -s "$work/new/machine.img" "$work/old/machine.img" ||
    cmp -s "$work/new/kolvatemp.kcf" "$work/old/kolvatemp.kcf"; then
    echo "the whole run changed nothing; the test cannot tell old from new"
    exit 1
fi

# Is FILE the old one or the new one?
whole() {
    cmp -s "$work/run/$1" "$work/old/$1" && { echo old; return; }
    cmp -s "$work/run/$1" "$work/new/$1" && { echo new; return; }
    echo torn
}

failed=0
for ((i = 0; i < kills; ++i)); do
    rm -rf "$work/run" && mkdir -p "$work/run"
    # Kill moments spread evenly over the run and a little beyond it.
    delay_ms=$(( i * duration * 6 / (5 * kills) ))
    cp "$work/old/machine.img" "$work/old/kolvatemp.kcf" "$work/run/"
    (cd "$work/run" && PC98_MACHINE=$work/run/machine.img exec "$kolva" -i -m.) \
        >"$work/run/out.txt" 2>&1 &
    pid=$!
    sleep "$(awk -v ms="$delay_ms" 'BEGIN { printf "%.3f", ms / 1000 }')"
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    image=$(whole machine.img) colours=$(whole kolvatemp.kcf)
    echo "killed after ${delay_ms} ms: image ${image}, colour file ${colours}"
    if [[ $image == torn || $colours == torn ]]; then failed=1; fi
    if ! PC98_MACHINE=$work/run/machine.img "$pc98" info >/dev/null 2>"$work/run/info.txt"; then
        echo "  the image no longer boots: $(cat "$work/run/info.txt")"
        failed=1
    fi
done
exit "$failed"
