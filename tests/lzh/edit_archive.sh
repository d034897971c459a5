#!/usr/bin/env bash
# `pc98 edit DOLL.lzh` on archives made here: the sample doll as an old archiver packed it opens
# in the editor, and a second run opens the folder the first one left, with the artist's edits;
# archives that climb out of their folder, name an absolute path, hold a link or were cut short
# are refused, and write nothing anywhere: no folder, no file outside it, no machine image.
# Usage: edit_archive.sh BIN_DIR SAMPLES_DIR WORK_DIR MAKE_LZH
set -uo pipefail
bin=$1 samples=$2 work=$3 make_lzh=$4
rm -rf "$work" && mkdir -p "$work/state" && work=$(cd "$work" && pwd)
export PC98_MACHINE=$work/machine.img PC98_DISPLAY=none
unset PC98_INPUT PC98_SNAPSHOT PC98_MEMORY_KB PC98_LOCK_FD PC98_DOLL PC98_DOLL_SET PC98_DOLL_KCF
failed=0
fail() { echo "FAIL: $*"; failed=1; }
cd "$work" || exit 1

# The doll as an archive of DOS names, level 0, with a second configuration after it by name.
entries=()
for file in "$samples"/doll/*; do
    name=$(basename "$file")
    entries+=("${name^^}=@$file")
done
"$make_lzh" doll.lzh -0 "${entries[@]}" "SETS.CNF=@$samples/doll/doll.cnf" || exit 1

# The first run unpacks and edits: red +1 of entry 0 of row 1, saved at the end. The main
# window's place comes from the state file.
echo "position 400, 100" >state/kolvastat
cat >edit.input <<EOF2
wait 5
click left 408 178
wait 2
click left 409 109
wait 20
key esc
wait 20
EOF2
"$bin/pc98" reset
status=0
PC98_INPUT=$work/edit.input "$bin/pc98" edit doll.lzh -- "-m$work/state" >/dev/null \
    2>first.err || status=$?
[[ $status == 0 ]] || fail "pc98 edit doll.lzh ended with $status: $(cat first.err)"
grep -qF "unpacked \`doll.lzh' into \`doll/'" first.err || fail "no word of the unpacking: $(cat first.err)"
grep -qF "sets.cnf" first.err || fail "the other configuration was not named: $(cat first.err)"
ls doll/doll.cnf doll/body.cel >/dev/null || fail "the archive was not unpacked into doll/"
ls -a | grep -q unpacking && fail "a scratch folder was left beside the archive"
cmp -s "$samples/doll/doll.kcf" doll/doll.kcf && fail "the edit was not saved into the folder"
"$bin/pc98" reset && "$bin/pc98" hue98 doll/doll.cnf && "$bin/pc98" load doll/doll.cnf &&
    "$bin/pc98" snap bare.png || fail "the unpacked doll does not load"

# The artist's edits after the first run stay: the second run opens the folder as it is.
cp doll/doll.kcf edited.kcf
echo "; the artist's note" >>doll/doll.cnf
printf 'wait 5\nkey esc\nwait 20\n' >again.input
status=0
PC98_INPUT=$work/again.input "$bin/pc98" edit doll.lzh -- "-m$work/state" >/dev/null \
    2>second.err || status=$?
[[ $status == 0 ]] || fail "the second pc98 edit doll.lzh ended with $status: $(cat second.err)"
grep -qF "opened as an earlier run left it" second.err || fail "no word of the folder kept: $(cat second.err)"
cmp -s edited.kcf doll/doll.kcf || fail "the second run did not keep the edited KCF"
grep -qF "the artist's note" doll/doll.cnf || fail "the second run unpacked over the configuration"

# Refused archives: nothing is written, here or where their names point.
mkdir refused && cd refused || exit 1
outside=$work/outside
"$make_lzh" climbs.lzh "DOLL.CNF=@$samples/doll/doll.cnf" "../x=x"
"$make_lzh" absolute.lzh "DOLL.CNF=@$samples/doll/doll.cnf" "$outside/x=x"
"$make_lzh" link.lzh "DOLL.CNF=@$samples/doll/doll.cnf" "x->$outside/x"
"$make_lzh" cut.lzh -cut 100 "${entries[@]}"
for archive in climbs absolute link cut; do
    before=$(ls -a "$work" "$work/refused")
    if PC98_MACHINE=$work/refused.img "$bin/pc98" edit $archive.lzh 2>$archive.err; then
        fail "pc98 edit $archive.lzh was not refused"
    fi
    grep -qF "nothing was unpacked" $archive.err || fail "$archive.lzh: no clear message: $(cat $archive.err)"
    rm $archive.err
    [[ $(ls -a "$work" "$work/refused") == "$before" ]] ||
        fail "$archive.lzh left files behind: $(ls -a "$work" "$work/refused")"
    [[ -e $outside || -e $work/x || -e $work/refused/$archive ]] && fail "$archive.lzh wrote outside"
done
exit $failed
