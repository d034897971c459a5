#!/usr/bin/env bash
# The colour file among the host's files, through whole runs of the editor: what a stopped run
# left beside it, hard and symbolic links, and FIFOs and devices, which are never opened.
# Usage: colour_file_host_runs.sh KOLVA FIXTURES WORK_DIR
set -uo pipefail
kolva=$1 fixtures=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
source "$(dirname "$0")/colour_file_runs_lib.sh"

red_up='click left 360 131\nclick left 361 49\nwait 20\nkey esc\n'

# --- What a stopped run left: its temporary files go, anything else stays ---------------------
# The colour file in a folder of its own, the state file in the working folder (-m.).
fresh stale
mkdir -p "$dir/sub"
anything 128 1 >"$dir/sub/colours.kcf"
stale_names=(sub/.kolva-save.Ab12Cd sub/.kolva-save.000000 kolvastat.Xy34Zw kolvastat.zzzzzz)
kept_names=(sub/.kolva-save.Ab12C sub/.kolva-save.Ab12Cde sub/.kolva-save.Ab-2Cd
            sub/kolvastat.Xy34Zw .kolva-save.Ab12Cd kolvastat.Xy34Z kolvastat.bak
            sub/.kolva-keep.Ab12Cd.old)
for name in "${stale_names[@]}" "${kept_names[@]}"; do echo left >"$dir/$name"; done
mkdir "$dir/sub/.kolva-save.Folder"
ln -s colours.kcf "$dir/sub/.kolva-save.Linked"
run stale 'key esc\n' sub/colours.kcf
[[ $status -eq 0 ]] || fail "stale: status $status"
for name in "${stale_names[@]}"; do [[ ! -e $dir/$name ]] || fail "stale: $name was left"; done
for name in "${kept_names[@]}" sub/.kolva-save.Folder sub/.kolva-save.Linked; do
    [[ -e $dir/$name ]] || fail "stale: $name was removed"
done

# Files of a backup's name that name no file, an empty one among them, are no backup of the
# colour file: it is not called damaged, and they are kept as they are.
fresh foreign_backups
anything 128 2 >"$dir/colours.kcf"
cp "$dir/colours.kcf" "$work/foreign_backups/before"
echo previous >"$dir/.kolva-keep.Qw12Er"
: >"$dir/.kolva-keep.Zz9Yy8"
run foreign_backups 'key esc\n' colours.kcf
[[ $status -eq 0 ]] || fail "foreign_backups: status $status"
err_lacks foreign_backups "colours.kcf''"
cmp -s "$dir/colours.kcf" "$work/foreign_backups/before" || fail "foreign_backups: the colour file changed"
[[ $(cat "$dir/.kolva-keep.Qw12Er") == previous && -f $dir/.kolva-keep.Zz9Yy8 && ! -s $dir/.kolva-keep.Zz9Yy8 ]] ||
    fail "foreign_backups: the files were not kept"

# --- Links ---------------------------------------------------------------------------------------
# A file of two hard links is written in place: both names see the edit (red 2 became 3 in
# entry 0 of palette 1), no backup is left.
fresh hard_links
for ((i = 0; i < 64; ++i)); do bytes 21 03; done >"$dir/colours.kcf"
ln "$dir/colours.kcf" "$dir/twin.kcf"
{ head -c 32 "$dir/colours.kcf"; bytes 31 03; tail -c +35 "$dir/colours.kcf"; } >"$work/hard_links/want"
run hard_links "$red_up" colours.kcf
[[ $status -eq 0 ]] || fail "hard_links: status $status"
[[ $(stat -c %h "$dir/colours.kcf") == 2 && $(stat -c %i "$dir/colours.kcf") == $(stat -c %i "$dir/twin.kcf") ]] ||
    fail "hard_links: the links were parted"
cmp -s "$dir/twin.kcf" "$work/hard_links/want" || fail "hard_links: the file does not hold the edit alone"
[[ -z $(find "$dir" -name '.kolva-*') ]] || fail "hard_links: $(find "$dir" -name '.kolva-*') left"

# A loop of symbolic links is refused with its reason and stays a loop.
fresh link_loop
ln -s other.kcf "$dir/colours.kcf"
ln -s colours.kcf "$dir/other.kcf"
run link_loop 'key esc\n' colours.kcf
[[ $status -ne 0 ]] || fail "link_loop: status 0"
err_has link_loop "\`\`colours.kcf'' open error!"$'\a'
err_has link_loop " kolva: Too many levels of symbolic links"
[[ -L $dir/colours.kcf && $(readlink "$dir/colours.kcf") == other.kcf ]] || fail "link_loop: the link was replaced"

# --- FIFOs and devices are refused before the machine is locked, never opened ---------------
# A run that blocked would never end; the test's own time limit then fails it.
refused_kind() {  # refused_kind NAME KIND: $dir/colours.kcf, made by the caller, is a KIND
    local name=$1 kind=$2
    cp "$work/$name/machine.img" "$work/$name/machine.before"
    run "$name" 'key esc\n' colours.kcf
    [[ $status -eq 255 ]] || fail "$name: status $status"
    err_has "$name" "\`\`colours.kcf'' open error: it is $kind!"
    cmp -s "$work/$name/machine.img" "$work/$name/machine.before" || fail "$name: the machine changed"
    [[ ! -e $work/$name/machine.img.lock ]] || fail "$name: the machine's lock was taken"
}
fresh fifo
mkfifo "$dir/colours.kcf"
refused_kind fifo "a FIFO"
[[ -p $dir/colours.kcf ]] || fail "fifo: the FIFO was replaced"
fresh device
ln -s /dev/zero "$dir/colours.kcf"
refused_kind device "a device"

[[ $failures -eq 0 ]] && echo "all colour file host runs passed"
exit $((failures > 0))
