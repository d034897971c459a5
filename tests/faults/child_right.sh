#!/usr/bin/env bash
# The programs of kolva's shell work on its machine one at a time, and only while the shell
# runs: two started at once both count, round after round, with nothing lost; a program still
# running when the shell returned, and one that a job the shell left starts later, are refused
# and change nothing; and a daemon started there leaves the image free once kolva has ended.
# The shells run in a stand-in for a terminal emulator that hands them to a server and returns
# at once, and (the counts) in one that runs them in place. The counts are bytes of plane 0
# (count_up.cpp).
#   child_right.sh KOLVA COUNT_UP FIXTURES SUPPORT WORKDIR [ROUNDS]
set -euo pipefail
kolva=$1 count_up=$2 fixtures=$3 support=$4 work=$5 rounds=${6:-40}
# shellcheck source=runs_lib.sh
source "$(dirname "$0")/runs_lib.sh"

# kolva in DIR on DIR/machine.img with DIR/shell as its shell and DIR/input as its script, the
# terminal emulator from the folder EMULATOR; no controlling terminal.
run_kolva() {
    local dir=$1 emulator=$2 status=0
    (cd "$dir" && PATH="$emulator:$PATH" SHELL="$dir/shell" PC98_MACHINE="$dir/machine.img" \
        PC98_INPUT="$dir/input" exec setsid -w "$kolva" -i -d -m.) >"$dir/kolva.out" 2>&1 ||
        status=$?
    [[ $status == 0 ]] || fail "$(basename "$dir"): kolva ended with $status: $(cat "$dir/kolva.out")"
}

count() {
    PC98_MACHINE=$1/machine.img "$count_up" print "$2"
}

# --- Two programs at once, each round: both counts reach the image ---
together() {
    local name=$1 emulator=$2 dir=$work/$1
    mkdir -p "$dir"
    "$fixtures" make "$dir/machine.img" driver
    local before
    before=$(count "$dir" 0)
    cat >"$dir/shell" <<EOF
#!/bin/sh
i=0
while [ \$i -lt $rounds ]; do
    "$count_up" 0 >>"$dir/counts.out" 2>&1 &
    a=\$!
    "$count_up" 0 >>"$dir/counts.out" 2>&1 &
    b=\$!
    wait \$a || echo "a count ended with \$?" >>"$dir/failures.txt"
    wait \$b || echo "a count ended with \$?" >>"$dir/failures.txt"
    i=\$((i + 1))
done
EOF
    chmod +x "$dir/shell"
    printf 'key !\nkey esc\n' >"$dir/input"
    run_kolva "$dir" "$emulator"
    [[ -e $dir/failures.txt ]] && fail "$name: $(cat "$dir/failures.txt") $(cat "$dir/counts.out")"
    local counted
    counted=$(count "$dir" 0)
    [[ $counted == $(((before + 2 * rounds) % 256)) ]] ||
        fail "$name: $((2 * rounds)) counts in $rounds rounds of two, the image holds $counted"
    echo "$name: $(((counted - before + 256) % 256)) counts of $((2 * rounds)) (modulo 256)"
}
together detached "$support/detached_terminal"
together in_place "$support/terminal"

# --- What the shell left: withdrawn when it returns, and nothing that holds the image ---
dir=$work/left
mkdir -p "$dir"
"$fixtures" make "$dir/machine.img" driver
before="$(count "$dir" 1) $(count "$dir" 2) $(count "$dir" 4)"
# Every wait here is a read of a FIFO: the held program says it holds the right by opening
# DIR/held, and each of the first shell's programs says it has ended on DIR/PROGRAM.done.
for fifo in held release later daemon-release held.done later.done; do mkfifo "$dir/$fifo"; done
cat >"$dir/shell" <<EOF
#!/bin/sh
if [ ! -e "$dir/first" ]; then
    : >"$dir/first"
    # A program that has the right when the shell returns, and a job that starts one later.
    ( "$count_up" hold "$dir/held" "$dir/release" 1 >"$dir/held.out" 2>&1
      echo \$? >"$dir/held.status"
      echo done >"$dir/held.done" ) &
    ( read -r line <"$dir/later"
      "$count_up" 2 >"$dir/later.out" 2>&1
      echo \$? >"$dir/later.status"
      echo done >"$dir/later.done" ) &
    # A daemon, with all the shell handed it.
    setsid sh -c 'read -r line <"$dir/daemon-release"' </dev/null >/dev/null 2>&1 &
    read -r line <"$dir/held"
    exit 0
fi
# The second shell lets the first one's programs go on while kolva runs.
echo go >"$dir/release"
echo go >"$dir/later"
read -r line <"$dir/held.done"
read -r line <"$dir/later.done"
EOF
chmod +x "$dir/shell"
printf 'key !\nwait 20\nkey !\nwait 20\nkey esc\n' >"$dir/input"
run_kolva "$dir" "$support/detached_terminal"
in_use="machine image $dir/machine.img is in use by another program"
for program in held later; do
    if [[ ! -e $dir/$program.status ]]; then
        fail "the shell's $program program did not run"
    elif [[ $(cat "$dir/$program.status") == 0 ]]; then
        fail "the shell's $program program wrote after the shell returned"
    elif ! grep -qF "$in_use" "$dir/$program.out"; then
        fail "the shell's $program program: unclear message: $(cat "$dir/$program.out")"
    fi
done
read -r held_before later_before after_before <<<"$before"
[[ $(count "$dir" 1) == "$held_before" && $(count "$dir" 2) == "$later_before" ]] ||
    fail "a program refused after the shell returned changed the image"
status=0
PC98_MACHINE=$dir/machine.img "$count_up" 4 >"$dir/after.out" 2>&1 || status=$?
echo go >"$dir/daemon-release"
[[ $status == 0 && $(count "$dir" 4) == $(((after_before + 1) % 256)) ]] ||
    fail "after kolva ended the image is not free: $(cat "$dir/after.out")"
[[ $failed == 0 ]] && echo "what the shell left was refused, and left the image free"
exit "$failed"
