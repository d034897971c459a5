#!/usr/bin/env bash
# The colour file through whole runs of the editor: a file that does not load as palettes is
# never replaced, a save changes only the colours the user changed and keeps the file's own
# number of palettes, header and trailing bytes, and old-format files of any whole number of
# palettes load.
# Usage: colour_file_runs.sh KOLVA FIXTURES WORK_DIR
set -uo pipefail
kolva=$1 fixtures=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
source "$(dirname "$0")/colour_file_runs_lib.sh"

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

# A colour file that does not exist is made with every row the grid showed: 16 palettes, in
# either layout, which the next run loads whole.
fresh missing
run missing 'key esc\n' colours.kcf
[[ $status -eq 0 ]] || fail "missing: status $status"
err_has missing "\`\`colours.kcf'' read error!"
[[ $(stat -c %s "$dir/colours.kcf" 2>/dev/null) == 512 ]] || fail "missing: the new file is not 16 old-format palettes"
cp "$dir/colours.kcf" "$work/missing/first"
run missing 'key esc\n' colours.kcf
err_lacks missing "read error"
cmp -s "$dir/colours.kcf" "$work/missing/first" || fail "missing: the next run changed the new file"

fresh missing_kissgs
run missing_kissgs "click left 494 46\nwait 5\nclick left 174 70\nwait 3\nkey esc\n" colours.kcf
[[ $status -eq 0 ]] || fail "missing_kissgs: status $status"
[[ $(stat -c %s "$dir/colours.kcf" 2>/dev/null) == 800 ]] || fail "missing_kissgs: the new file is not 16 KISS/GS palettes"
[[ $(od -An -tx1 -j10 -N2 "$dir/colours.kcf" | tr -d ' ') == 1000 ]] || fail "missing_kissgs: the header does not count 16 palettes"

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
# 24-bit colours of any value: those the user left alone keep their bytes, also in the rows and
# colours the grid does not show.
{ header 10 24 16 4; anything $((4 * 48)) 6; } | same_after kissgs_four_palettes 'key esc\n'
{ header 10 24 16 4; anything $((4 * 48)) 7; } | same_after kissgs_four_save_all "$save_all_then_quit"
{ header 10 24 16 20; anything $((20 * 48)) 8; } | same_after kissgs_twenty_palettes 'key esc\n'
{ header 10 12 16 3; anything $((3 * 32)) 9; } | same_after kissgs_twelve_bits 'key esc\n'
{ header 10 24 256 2; anything $((2 * 768)) 10; } | same_after kissgs_256_colours 'key esc\n'
{ header 10 24 8 5; anything $((5 * 24)) 11; } | same_after kissgs_eight_colours 'key esc\n'
{ bytes 4b 69 53 53 10 18 ab cd 10 00 02 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10 11 12 13 14
  anything 96 12; } | same_after kissgs_reserved_bytes 'key esc\n'
# A header that counts fewer palettes than the file holds keeps its count and the records after
# them.
{ header 10 24 16 2; anything $((4 * 48)) 21; } | same_after kissgs_counts_fewer 'key esc\n'
{ header 10 24 16 2; anything $((4 * 48 + 5)) 22; } | same_after kissgs_counts_fewer_save_all "$save_all_then_quit"

# A header that counts more palettes than the file holds: a warning, and the header and the
# last partial record come back as they were.
for script in 'key esc\n' "$save_all_then_quit"; do
    { header 10 24 16 4; anything $((2 * 48 + 20)) 23; } | same_after kissgs_cut_short "$script"
    err_has kissgs_cut_short "\`\`colours.kcf'' is cut short: it holds 2 of its 4 palettes"
done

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

# --- An edited entry takes its new level; every other byte stays --------------------------------
red_up='click left 360 131\nclick left 361 49\nwait 20\nkey esc\n'
# edited_red NAME: red up on cell (2, 0), entry 0 of palette 1 of the 24-bit KISS/GS file on
# standard input. That entry is written from its levels; every other byte is as it was.
edited_red() {
    local name=$1 at=$((32 + 48)) r g b want got
    fresh "$name"
    cat >"$dir/colours.kcf"
    local before=$work/$name/before file=$dir/colours.kcf
    cp "$file" "$before"
    run "$name" "$red_up" colours.kcf
    [[ $status -eq 0 ]] || fail "$name: status $status"
    read -r r g b < <(od -An -tu1 -j$at -N3 "$before")
    printf -v want '%02x%02x%02x' $(((r >> 4) < 15 ? ((r >> 4) + 1) * 17 : 255)) \
        $(((g >> 4) * 17)) $(((b >> 4) * 17))
    got=$(od -An -tx1 -j$at -N3 "$file" | tr -d ' ')
    [[ $got == "$want" ]] || fail "$name: the edited entry holds $got, not $want"
    [[ $(stat -c %s "$file") == $(stat -c %s "$before") ]] || fail "$name: the size changed"
    cmp -s <(head -c $at "$file") <(head -c $at "$before") || fail "$name: bytes before the entry changed"
    cmp -s <(tail -c +$((at + 4)) "$file") <(tail -c +$((at + 4)) "$before") ||
        fail "$name: bytes after the entry changed"
}
{ header 10 24 16 4; anything $((4 * 48)) 24; } | edited_red edited_24_bits
# Files of any count of palettes, also more than a signed 16-bit number holds.
for palettes in 32767 32768 65535; do
    { header 10 24 16 $palettes; many $((palettes * 48)) 25; } | edited_red "edited_${palettes}_palettes"
done

# The KISS/GS toggle switched off writes a fresh old-format file from the levels.
fresh toggled_off
{ header 10 24 16 4; anything $((4 * 48)) 26; } >"$dir/colours.kcf"
run toggled_off "click left 494 46\nwait 5\nclick left 174 70\nwait 3\nkey esc\n" colours.kcf
[[ $status -eq 0 ]] || fail "toggled_off: status $status"
want=$(anything $((4 * 48)) 26 | od -An -tu1 -v -w3 | while read -r r g b; do
    printf '%02x%02x' $(((r & 0xf0) | (b >> 4))) $((g >> 4))
done)
[[ $(od -An -tx1 -v "$dir/colours.kcf" | tr -d ' \n') == "$want" ]] ||
    fail "toggled_off: the file is not the old layout of the levels"

[[ $failures -eq 0 ]] && echo "all colour file runs passed"
exit $((failures > 0))
