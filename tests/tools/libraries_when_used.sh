#!/usr/bin/env bash
# libpng is loaded only by a command that reads or writes a PNG, and liblhasa only by one that
# unpacks an archive, each through its module beside the window library: no program links
# them, and pc98 info, reset and a KCF's hue98, vintra and kolva without a snapshot or a PNG
# loaded in its file selector load neither. Away from the modules, every PNG path and an
# archive are refused with a clear message, leave no file behind, and the rest still works.
# Usage: libraries_when_used.sh BIN_DIR SAMPLES_DIR WORK_DIR MAKE_LZH.
set -uo pipefail
bin=$(cd "$1" && pwd) samples=$(cd "$2" && pwd) work=$3 make_lzh=$4
rm -rf "$work" && mkdir -p "$work" && work=$(cd "$work" && pwd)
export PC98_MACHINE=$work/machine.img PC98_DISPLAY=none
unset PC98_INPUT PC98_SNAPSHOT PC98_SCALE
failed=0
fail() { echo "$*"; failed=1; }

for program in vintra pc98 kolva; do
    [[ -x $bin/$program ]] || continue
    readelf -d "$bin/$program" | grep -E 'NEEDED.*lib(png|lhasa)' &&
        fail "$program links libpng or liblhasa"
done

# Runs a command under the dynamic loader's log; true when it loaded libpng or liblhasa.
loads_png() {
    LD_DEBUG=libs "$@" >"$work/out" 2>"$work/loader.log"
    grep -qE 'libpng|liblhasa' "$work/loader.log"
}
cp "$samples/doll.kcf" "$work/colours.kcf"
printf 'key esc\n' >"$work/escape.txt"
"$bin/pc98" reset >/dev/null || fail "pc98 reset failed"
for command in "pc98 info" "pc98 reset" "pc98 hue98 $work/colours.kcf" "vintra -a -p0 $work/colours.kcf"; do
    read -r program args <<<"$command"
    # shellcheck disable=SC2086
    loads_png "$bin/$program" $args && fail "$command loaded libpng or liblhasa"
done
if [[ -x $bin/kolva ]]; then
    (cd "$work" && PC98_INPUT=$work/escape.txt loads_png "$bin/kolva" "-m$work") &&
        fail "kolva without a snapshot loaded libpng or liblhasa"
fi
# Each PNG path loads it, and works.
for command in "pc98 hue98 $samples/doll.png" "pc98 load $samples/doll.png" "pc98 snap $work/shot.png" \
               "pc98 load $work/shot.png"; do
    read -r program args <<<"$command"
    # shellcheck disable=SC2086
    loads_png "$bin/$program" $args || fail "$command did not load libpng: $(cat "$work/out")"
done
cmp -s <(file -b "$work/shot.png") <(echo "PNG image data, 640 x 400, 8-bit/color RGB, non-interlaced") ||
    fail "pc98 snap wrote no 640 x 400 PNG: $(file -b "$work/shot.png")"
if [[ -x $bin/kolva ]]; then
    (cd "$work" && PC98_INPUT=$work/escape.txt PC98_SNAPSHOT=$work/kolva.png \
        loads_png "$bin/kolva" "-m$work") || fail "kolva with a snapshot did not load libpng"
    [[ -s $work/kolva.png ]] || fail "kolva wrote no snapshot"
fi
# kolva's "Load 1set" of a PNG, in a folder that lists ., .. and the PNG alone: its third entry.
# The folders lie under /tmp, as kolva's paths hold at most 79 characters.
printf 'click left 494 46\nwait 5\nclick left 44 149\nclick left 174 120\nwait 3\nkey esc\n' \
    >"$work/load_png.txt"
selector=$(mktemp -d /tmp/kolva-png.XXXXXX) || fail "no folder for the file selector's runs"
trap 'rm -rf "$selector"' EXIT
for folder in with alone; do
    mkdir -p "$selector/$folder" && cp "$samples/doll.png" "$selector/$folder/"
done
if [[ -x $bin/kolva ]]; then
    (cd "$selector/with" && PC98_INPUT=$work/load_png.txt loads_png "$bin/kolva" "-m$work") ||
        fail "kolva's Load 1set of a PNG did not load libpng"
    grep -F "doll.png'' read error" "$work/loader.log" && fail "kolva's Load 1set of a PNG failed"
fi

# An archive of the sample doll, unpacked and edited: liblhasa is loaded.
entries=()
for file in "$samples"/doll/*; do entries+=("$(basename "$file")=@$file"); done
"$make_lzh" "$work/doll.lzh" "${entries[@]}" && cp "$work/doll.lzh" "$work/again.lzh" ||
    fail "make_lzh failed"
LD_DEBUG=libs PC98_INPUT=$work/escape.txt "$bin/pc98" edit "$work/doll.lzh" -- "-m$work" \
    >"$work/out" 2>"$work/loader.log" || fail "pc98 edit doll.lzh failed: $(cat "$work/out")"
grep -q liblhasa "$work/loader.log" || fail "pc98 edit doll.lzh did not load liblhasa"
[[ -d $work/doll ]] || fail "pc98 edit doll.lzh unpacked nothing"

# The programs away from the modules.
mkdir -p "$work/alone/bin"
for program in pc98 kolva; do
    [[ -x $bin/$program ]] && cp "$bin/$program" "$work/alone/bin/"
done
expect_refused() {  # expect_refused WHAT MESSAGE COMMAND..., LIBRARY=PNG or LZH
    local what=$1 message=$2
    shift 2
    "$@" >"$work/out" 2>&1 && { fail "$what worked without the $library module"; return; }
    grep -qF "$message: the $library library cannot be loaded (" "$work/out" ||
        fail "$what: no clear message: $(cat "$work/out")"
}
alone=$work/alone/bin library=PNG
expect_refused "pc98 snap" "snapshot $work/alone.png cannot be written" "$alone/pc98" snap "$work/alone.png"
[[ -e $work/alone.png ]] && fail "pc98 snap left a file without the PNG module"
[[ -z $(find "$work" -maxdepth 1 -name '.alone.png.*') ]] || fail "pc98 snap left a temporary file"
expect_refused "pc98 hue98 of a PNG" "$samples/doll.png' cannot be read" "$alone/pc98" hue98 "$samples/doll.png"
expect_refused "pc98 load of a PNG" "$samples/doll.png' cannot be read" "$alone/pc98" load "$samples/doll.png"
"$alone/pc98" info >"$work/out" 2>&1 || fail "pc98 info failed without the PNG module"
"$alone/pc98" hue98 "$work/colours.kcf" >"$work/out" 2>&1 ||
    fail "pc98 hue98 of a KCF file failed without the PNG module: $(cat "$work/out")"
if [[ -x $alone/kolva ]]; then
    (cd "$work" && PC98_INPUT=$work/escape.txt "$alone/kolva" "-m$work") >"$work/out" 2>&1 ||
        fail "kolva failed without the PNG module: $(cat "$work/out")"
    (cd "$work" && PC98_INPUT=$work/escape.txt PC98_SNAPSHOT=$work/alone-kolva.png \
        expect_refused "kolva's snapshot" "snapshot $work/alone-kolva.png cannot be written" \
        "$alone/kolva" "-m$work")
    [[ -e $work/alone-kolva.png ]] && fail "kolva left a snapshot without the PNG module"
    (cd "$selector/alone" && PC98_INPUT=$work/load_png.txt "$alone/kolva" "-m$work") \
        >"$work/out" 2>&1 || fail "kolva's Load 1set of a PNG failed without the PNG module"
    grep -qF "doll.png'' read error!" "$work/out" &&
        grep -qF " kolva: the PNG library cannot be loaded (" "$work/out" ||
        fail "kolva's Load 1set of a PNG: no clear message without the PNG module: $(cat "$work/out")"
fi
library=LZH
expect_refused "pc98 edit of an archive" "\`$work/again.lzh' cannot be read" \
    env PC98_INPUT="$work/escape.txt" "$alone/pc98" edit "$work/again.lzh" -- "-m$work"
[[ -e $work/again ]] && fail "pc98 edit of an archive made its folder without the LZH module"
[[ $failed -eq 0 ]] && echo "libpng is loaded only for a PNG, liblhasa only for an archive"
exit $failed
