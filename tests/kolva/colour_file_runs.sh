#!/usr/bin/env bash
# The colour file through whole runs of the editor: a file that does not load as palettes is
# never replaced, a save keeps the file's own number of palettes and header, and old-format
# files of any whole number of palettes load.
# Usage: colour_file_runs.sh KOLVA FIXTURES WORK_DIR
set -uo pipefail
kolva=$1 fixtures=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
export PC98_DISPLAY=none
unset PC98_SNAPSHOT PC98_MEMORY_KB
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Bytes from a list of hexadecimal values ("4b 69 53 53 ...").
bytes() { local h; for h in "$@"; do printf "\\x$h"; done; }
# A KISS/GS header: file mark, bits, colours, palettes, then the reserved bytes given (hex).
header() {
    local mark=$1 bits=$2 colours=$3 palettes=$4
    bytes 4b 69 53 53 "$mark" "$(printf %02x "$bits")" 00 00 \
        "$(printf %02x $((colours & 255)))" "$(printf %02x $((colours >> 8)))" \
        "$(printf %02x $((palettes & 255)))" "$(printf %02x $((palettes >> 8)))"
    head -c 20 /dev/zero
}
# N bytes of a repeating pattern whose every byte is a level times 17 (0x00, 0x11 .. 0xff), so
# that 24-bit colours come back from the editor's 4-bit levels as they were.
levels() { local n=$1 seed=$2 i out=""; for ((i = 0; i < n; ++i)); do out+=$(printf '\\x%02x' $(((i * 7 + seed) % 16 * 17))); done; printf "$out"; }
# N bytes of any values: 12-bit entries keep every bit through the editor.
anything() { local n=$1 seed=$2 i out=""; for ((i = 0; i < n; ++i)); do out+=$(printf '\\x%02x' $(((i * 37 + seed) % 256))); done; printf "$out"; }

# run NAME SCRIPT [ARGS...]: the editor in a fresh folder $work/NAME/run over a machine with the
# palette driver, the colour file made beforehand by the caller in $dir.
run() {
    local name=$1 script=$2
    shift 2
    printf '%b' "$script" >"$work/$name/input.txt"
    (cd "$dir" && PC98_MACHINE="$work/$name/machine.img" PC98_INPUT="$work/$name/input.txt" \
        "$kolva" -i -m. "$@" >"$work/$name/out" 2>"$work/$name/err")
    status=$?
}
fresh() {  # fresh NAME: sets dir to an empty working folder beside a machine of its own
    dir=$work/$1/run
    mkdir -p "$dir"
    "$fixtures" make "$work/$1/machine.img" driver || fail "$1: cannot make the machine"
}
err_has() { grep -qF -- "$2" "$work/$1/err" || { fail "$1: the messages lack '$2'"; cat "$work/$1/err"; }; }
err_lacks() { ! grep -qF -- "$2" "$work/$1/err" || { fail "$1: the messages hold '$2'"; cat "$work/$1/err"; }; }

# The file selector opens from its button; Save all; the quit button's right click ends the run
# without the final save.
save_all_then_quit='click left 494 46\nwait 5\nclick left 84 70\nwait 3\nclick right 535 46\nwait 3\n'

# --- A colour file that did not load as palettes is never replaced ----------------------------
not_palettes() {  # not_palettes NAME: the bytes on standard input are the colour file
    local name=$1
    fresh "$name"
    cat >"$dir/colours.kcf"
    cp "$dir/colours.kcf" "$work/$name/before"
    run "$name" 'key esc\n' colours.kcf
    [[ $status -ne 0 ]] || fail "$name: the run ended with status 0"
    err_has "$name" "\`\`colours.kcf'' read error!"
    err_has "$name" "\`\`colours.kcf'' is not a KCF file: not overwritten!"
    cmp -s "$dir/colours.kcf" "$work/$name/before" || fail "$name: the file was replaced"

    # Save all in the file selector is refused the same way.
    run "$name" "$save_all_then_quit" colours.kcf
    err_has "$name" "\`\`colours.kcf'' is not a KCF file: not overwritten!"
    cmp -s "$dir/colours.kcf" "$work/$name/before" || fail "$name: Save all replaced the file"
}
{ header 20 24 16 1; levels 48 1; } | not_palettes kiss_cel
header 10 24 16 16 | head -c 20 | not_palettes header_cut_short
header 10 24 16 16 | not_palettes header_without_records
{ header 10 24 16 0; levels 96 2; } | not_palettes no_palettes_counted
{ header 10 8 16 4; levels 64 3; } | not_palettes eight_bits
{ header 10 24 0 4; levels 96 4; } | not_palettes no_colours
anything 330 5 | not_palettes headerless_length_of_no_palettes

# A colour file that does not exist is made, with the rows that hold colours: the two built-in
# sets of rows 1 and 2.
fresh missing
run missing 'key esc\n' colours.kcf
[[ $status -eq 0 ]] || fail "missing: status $status"
err_has missing "\`\`colours.kcf'' read error!"
[[ -f $dir/colours.kcf ]] || fail "missing: no colour file was made"
[[ $(stat -c %s "$dir/colours.kcf" 2>/dev/null) == 64 ]] || fail "missing: the new file is not two old-format palettes"

# --- A save keeps the file's own palettes and header -----------------------------------------
same_after() {  # same_after NAME SCRIPT: the bytes on standard input come back unchanged
    local name=$1 script=$2
    fresh "$name"
    cat >"$dir/colours.kcf"
    cp "$dir/colours.kcf" "$work/$name/before"
    run "$name" "$script" colours.kcf
    [[ $status -eq 0 ]] || fail "$name: status $status"
    err_lacks "$name" "read error"
    cmp -s "$dir/colours.kcf" "$work/$name/before" ||
        fail "$name: $(stat -c %s "$work/$name/before") bytes came back as $(stat -c %s "$dir/colours.kcf")"
}
{ header 10 24 16 4; levels $((4 * 48)) 6; } | same_after kissgs_four_palettes 'key esc\n'
{ header 10 24 16 4; levels $((4 * 48)) 7; } | same_after kissgs_four_save_all "$save_all_then_quit"
{ header 10 24 16 20; levels $((20 * 48)) 8; } | same_after kissgs_twenty_palettes 'key esc\n'
{ header 10 12 16 3; anything $((3 * 32)) 9; } | same_after kissgs_twelve_bits 'key esc\n'
{ header 10 24 256 2; levels $((2 * 768)) 10; } | same_after kissgs_256_colours 'key esc\n'
{ header 10 24 8 5; levels $((5 * 24)) 11; } | same_after kissgs_eight_colours 'key esc\n'
{ bytes 4b 69 53 53 10 18 ab cd 10 00 02 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10 11 12 13 14
  levels 96 12; } | same_after kissgs_reserved_bytes 'key esc\n'

# --- Headerless files of any whole number of palettes are the old format ---------------------
anything 32 13 | same_after old_one_palette 'key esc\n'
anything 64 14 | same_after old_two_palettes 'key esc\n'
anything 128 15 | same_after old_four_palettes 'key esc\n'
anything 224 16 | same_after old_seven_save_all "$save_all_then_quit"
anything 288 17 | same_after old_nine_palettes 'key esc\n'
anything 512 18 | same_after old_sixteen_palettes 'key esc\n'
anything 544 19 | not_palettes old_seventeen_palettes

# A change to a loaded palette is saved within the file's palettes: red up on cell (2, 0).
fresh edited_four
for ((i = 0; i < 64; ++i)); do bytes 21 03; done >"$dir/colours.kcf"
cp "$dir/colours.kcf" "$work/edited_four/before"
run edited_four 'click left 360 131\nclick left 361 49\nwait 20\nkey esc\n' colours.kcf
[[ $(stat -c %s "$dir/colours.kcf") == 128 ]] || fail "edited_four: the file has $(stat -c %s "$dir/colours.kcf") bytes"
# Entry 0 of palette 1: red 2 became 3.
[[ $(od -An -tx1 -j32 -N2 "$dir/colours.kcf" | tr -d ' ') == 3103 ]] || fail "edited_four: the change was not saved"
cmp -s <(head -c 32 "$dir/colours.kcf") <(head -c 32 "$work/edited_four/before") || fail "edited_four: palette 0 changed"

[[ $failures -eq 0 ]] && echo "all colour file runs passed"
exit $((failures > 0))
