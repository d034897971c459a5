#!/usr/bin/env bash
# A killed or stopped editor takes no DOS memory with it. kolva writes the machine with its own
# blocks before its shell runs, as DOS keeps a parent's memory while its child runs; killed then,
# the next program that takes the image frees them, and says so. Counted in rounds, each on an
# image of its own, several at a time:
#   kill -9 of kolva while its shell runs; of kolva under pc98 edit while its shell runs; of
#   pc98 edit itself, at moments spread over a run with a set switch and a shell;
#   SIGTERM and SIGHUP of kolva in its shell and of pc98 edit under it, which end as the quit
#   button's right click does: the colour file as it was, the image written without the blocks.
# After each round the memory chain is what it was before it. Nothing here takes a lock to see
# whether another program holds it, and nothing waits for a guessed time: each round reads its
# programs' words from a FIFO (started, held, ended), or waits for its output's end.
#   held_blocks.sh BIN COUNT_UP FIXTURES SUPPORT SAMPLES WORKDIR [KOLVA_KILLS EDIT_KOLVA_KILLS EDIT_KILLS]
set -euo pipefail
bin=$1 count_up=$2 fixtures=$3 support=$4 samples=$5 work=$6
kolva_kills=${7:-20} edit_kolva_kills=${8:-32} edit_kills=${9:-45}
# shellcheck source=runs_lib.sh
source "$(dirname "$0")/runs_lib.sh"
# The shells run in place, in a stand-in for the desktop's terminal emulator, so that they hold
# the output of the run until they end.
export PATH=$support/terminal:$PATH

# Select a cell and raise its red: an edit that a stop must not save.
edit_lines='wait 5\nclick left 360 117\nwait 20\nclick left 361 49\nwait 20\n'

memory_chain() {
    PC98_MACHINE=$1 "$bin/pc98" info | sed -n '/^memory blocks/,/^palette registers/p'
}

# A round's folder with its own image (the palette driver installed), colour file, doll, and a
# shell that says it holds the machine (its process in DIR/held, the word "held" on the round's
# FIFO) and then waits for a line on DIR/release. The round keeps its FIFO DIR/events open on
# descriptor 9, for reading and writing, so that no writer ever waits for it.
new_round() {
    local dir=$1
    mkdir -p "$dir"
    cp -r "$samples/doll" "$dir/doll"
    PC98_MACHINE=$dir/machine.img "$bin/pc98" hue98 -s 0 "$dir/doll/doll.cnf"
    "$fixtures" colors "$dir/kolvatemp.kcf"
    mkfifo "$dir/release" "$dir/events"
    exec 9<>"$dir/events"
    printf '#!/bin/sh\necho $PPID >"%s/held"\necho held >"%s/events"\nread -r line <"%s/release"\n' \
        "$dir" "$dir" "$dir" >"$dir/shell"
    chmod +x "$dir/shell"
    memory_chain "$dir/machine.img" >"$dir/chain.before"
}

# Reads the round's words until WORD; false when the editor ended first.
await() {
    local word
    while read -r word <&9; do
        [[ $word == "$1" ]] && return 0
        [[ $word == ended ]] && return 1
    done
    return 1
}

# The process that the shell's parent (the helper) was started by: the editor.
editor_of_shell() {
    local stat
    stat=$(cat "/proc/$(cat "$1/held")/stat")
    stat=${stat##*) }
    read -r _ parent _ <<<"$stat"
    echo "$parent"
}

# The round's verdict in DIR/result: "lost" with what was lost, or "kept".
judge() {
    local dir=$1 after
    after=$(memory_chain "$dir/machine.img")
    if [[ $after == "$(cat "$dir/chain.before")" ]]; then
        echo kept >"$dir/result"
    else
        printf 'lost\nbefore:\n%s\nafter:\n%s\n' "$(cat "$dir/chain.before")" "$after" \
            >"$dir/result"
    fi
}

# Boots the image as the next program does: it takes the lock and frees what nobody holds.
next_program() {
    PC98_MACHINE=$1/machine.img "$count_up" 7 >"$1/next.out" 2>&1 || true
}

# kolva -d on the round's image, its shell opened at once; its process in DIR/pid, its exit
# status in DIR/status, then the word "ended".
start_kolva() {
    local dir=$1
    printf "${edit_lines}key !\nwait 20\nkey esc\nwait 20\n" >"$dir/input"
    (
        status=0
        (echo "$BASHPID" >"$dir/pid" && echo started >&9 && cd "$dir" && SHELL=$dir/shell \
            PC98_MACHINE=$dir/machine.img PC98_INPUT=$dir/input \
            exec setsid "$bin/kolva" -i -d -m.) >"$dir/out" 2>&1 || status=$?
        echo "$status" >"$dir/status"
        echo ended >&9
    ) &
    await started
}

# pc98 edit of the round's doll with the script SCRIPT; pc98's process in DIR/pid, its exit
# status in DIR/status, then the word "ended"; in DIR/pipe the process that ends when the
# output has no writer left: pc98, kolva and the shell have all ended.
start_edit() {
    local dir=$1 script=$2
    printf "$script" >"$dir/input"
    {
        (
            status=0
            (echo "$BASHPID" >"$dir/pid" && echo started >&9 && cd "$dir" && SHELL=$dir/shell \
                PC98_MACHINE=$dir/machine.img PC98_INPUT=$dir/input \
                exec setsid "$bin/pc98" edit doll/doll.cnf -- "-d" "-m$dir") || status=$?
            echo "$status" >"$dir/status"
            echo ended >&9
        ) 2>&1 | cat >"$dir/out"
    } &
    echo $! >"$dir/pipe"
    await started
}

kill_kolva_in_shell() {
    local dir=$1
    new_round "$dir"
    start_kolva "$dir"
    if await held; then
        kill -KILL "$(cat "$dir/pid")"
        await ended || true
    fi
    echo go >"$dir/release"
    next_program "$dir"
    judge "$dir"
    grep -q "freed the .* KB of DOS memory that kolva kept" "$dir/next.out" ||
        echo "lost: no word of the blocks freed: $(cat "$dir/next.out")" >>"$dir/result"
}

kill_kolva_under_edit() {
    local dir=$1
    new_round "$dir"
    start_edit "$dir" "${edit_lines}key !\nwait 20\nkey esc\nwait 20\n"
    if await held; then kill -KILL "$(editor_of_shell "$dir")"; fi
    echo go >"$dir/release"
    wait "$(cat "$dir/pipe")" || true
    next_program "$dir"
    judge "$dir"
    # pc98 edit frees them as it takes the machine back.
    grep -q "pc98: freed the .* KB of DOS memory that kolva kept" "$dir/out" ||
        echo "lost: no word of the blocks freed: $(cat "$dir/out")" >>"$dir/result"
}

# A run of pc98 edit with a set switch and a shell that ends at once, killed DELAY ms in.
kill_edit() {
    local dir=$1 delay_ms=$2
    new_round "$dir"
    printf '#!/bin/sh\nexit 0\n' >"$dir/shell"
    start_edit "$dir" "${edit_lines}key 1\nwait 20\nkey !\nwait 20\nkey 2\nwait 20\nkey esc\nwait 20\n"
    # The kill's moment is what the rounds vary, not a wait for a result: a kill at any moment,
    # even after the run has ended, must lose nothing.
    sleep "$(awk -v ms="$delay_ms" 'BEGIN { printf "%.3f", ms / 1000 }')"
    kill -KILL "$(cat "$dir/pid")" 2>/dev/null || true
    wait "$(cat "$dir/pipe")" || true
    next_program "$dir"
    judge "$dir"
}

# SIGNAL to the editor (kolva, or pc98 edit over it) while kolva's shell runs: the exit status
# says the signal, the colour file is as it was, and the image holds no blocks of either without
# another program's help.
stop_in_shell() {
    local dir=$1 signal=$2 editor=$3 status expected
    new_round "$dir"
    cp "$dir/kolvatemp.kcf" "$dir/colours.before"
    cp "$dir/doll/doll.kcf" "$dir/doll.before"
    if [[ $editor == kolva ]]; then
        start_kolva "$dir"
    else
        start_edit "$dir" "${edit_lines}key !\nwait 20\nkey esc\nwait 20\n"
    fi
    await held || { echo "lost: the shell did not run: $(cat "$dir/out")" >"$dir/result"; return; }
    kill -"$signal" "$(cat "$dir/pid")"
    await ended || true
    status=$(cat "$dir/status")
    echo go >"$dir/release"
    [[ $editor == kolva ]] || wait "$(cat "$dir/pipe")" || true
    expected=$((128 + $(kill -l "$signal")))
    judge "$dir"
    if [[ $status != "$expected" ]]; then
        echo "lost: $editor ended with $status, not $expected: $(cat "$dir/out")" >>"$dir/result"
    fi
    cmp -s "$dir/kolvatemp.kcf" "$dir/colours.before" && cmp -s "$dir/doll/doll.kcf" "$dir/doll.before" ||
        echo "lost: a colour file was saved that the user did not save" >>"$dir/result"
    grep -q "^lost" "$dir/result" || echo kept >"$dir/result"
}

# `start_round NAME ROUND ARGS...` runs `ROUND DIR ARGS...` in the folder DIR named NAME, in
# parallel with others, as many at once as the machine has processors.
declare -a names=()
jobs_running=0
most=$(nproc)
start_round() {
    local name=$1 round=$2
    shift 2
    names+=("$name")
    ("$round" "$work/$name" "$@" >"$work/$name.log" 2>&1 ||
        echo "lost: the round failed" >"$work/$name/result") &
    jobs_running=$((jobs_running + 1))
    if ((jobs_running >= most)); then
        wait -n || true
        jobs_running=$((jobs_running - 1))
    fi
}

# The length of a whole run of pc98 edit, for the kill moments.
new_round "$work/whole"
printf '#!/bin/sh\nexit 0\n' >"$work/whole/shell"
start=$(date +%s%N)
start_edit "$work/whole" "${edit_lines}key 1\nwait 20\nkey !\nwait 20\nkey 2\nwait 20\nkey esc\nwait 20\n"
wait "$(cat "$work/whole/pipe")"
duration_ms=$((($(date +%s%N) - start) / 1000000 + 1))
judge "$work/whole"
[[ $(cat "$work/whole/result") == kept ]] || { echo "a whole run lost memory:"; cat "$work/whole/result"; exit 1; }

for ((i = 0; i < kolva_kills; ++i)); do start_round "kolva_killed_in_shell_$i" kill_kolva_in_shell; done
for ((i = 0; i < edit_kolva_kills; ++i)); do start_round "kolva_killed_under_edit_$i" kill_kolva_under_edit; done
for ((i = 0; i < edit_kills; ++i)); do
    start_round "edit_killed_$i" kill_edit $((i * duration_ms * 6 / (5 * edit_kills)))
done
for signal in TERM HUP; do
    start_round "kolva_sig${signal}_in_shell" stop_in_shell "$signal" kolva
    start_round "edit_sig${signal}_in_shell" stop_in_shell "$signal" edit
done
wait

report() {
    local prefix=$1 what=$2 rounds=0 lost=0
    for name in "${names[@]}"; do
        [[ $name == "$prefix"* ]] || continue
        rounds=$((rounds + 1))
        if [[ ! -e $work/$name/result ]] || grep -q "^lost" "$work/$name/result"; then
            lost=$((lost + 1))
            echo "  $name:"
            cat "$work/$name/result" "$work/$name.log" 2>/dev/null | sed 's/^/    /' || true
        fi
    done
    echo "$what: $rounds rounds, $lost lost"
    ((lost == 0)) || failed=1
}
report kolva_killed_in_shell_ "kill -9 of kolva while its shell runs"
report kolva_killed_under_edit_ "kill -9 of kolva under pc98 edit while its shell runs"
report edit_killed_ "kill -9 of pc98 edit over a run (${duration_ms} ms)"
report kolva_sig "SIGTERM and SIGHUP of kolva while its shell runs"
report edit_sig "SIGTERM and SIGHUP of pc98 edit while kolva's shell runs"
exit "$failed"
