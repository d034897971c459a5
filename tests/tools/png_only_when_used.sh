#!/usr/bin/env bash
# libpng is loaded only by a command that reads or writes a PNG, through the PNG module beside
# the window library: no program links it, and pc98 info, reset and a KCF's hue98, vintra and
# kolva without a snapshot never load it. Away from the module, every PNG path is refused with
# a clear message, leaves no file behind, and the rest still works.
# Usage: png_only_when_used.sh BIN_DIR SAMPLES_DIR WORK_DIR.
set -uo pipefail
bin=$(cd "$1" && pwd) samples=$(cd "$2" && pwd) work=$3
rm -rf "$work" && mkdir -p "$work" && work=$(cd "$work" && pwd)
export PC98_MACHINE=$work/machine.img PC98_DISPLAY=none
unset PC98_INPUT PC98_SNAPSHOT PC98_SCALE
failed=0
fail() { echo "$*"; failed=1; }

for program in vintra pc98 kolva; do
    [[ -x $bin/$program ]] || continue
    readelf -d "$bin/$program" | grep -E 'NEEDED.*lib(png|z\.|m\.)' && fail "$program links libpng"
done

# Runs a command under the dynamic loader's log; true when it loaded libpng.
loads_png() {
    LD_DEBUG=libs "$@" >"$work/out" 2>"$work/loader.log"
    grep -q 'libpng' "$work/loader.log"
}
cp "$samples/doll.kcf" "$work/colours.kcf"
printf 'key esc\n' >"$work/escape.txt"
"$bin/pc98" reset >/dev/null || fail "pc98 reset failed"
for command in "pc98 info" "pc98 reset" "pc98 hue98 $work/colours.kcf" "vintra -a -p0 $work/colours.kcf"; do
    read -r program args <<<"$command"
    # shellcheck disable=SC2086
    loads_png "$bin/$program" $args && fail "$command loaded libpng"
done
if [[ -x $bin/kolva ]]; then
    (cd "$work" && PC98_INPUT=$work/escape.txt loads_png "$bin/kolva" "-m$work") &&
        fail "kolva without a snapshot loaded libpng"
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

# The programs away from the module.
mkdir -p "$work/alone/bin"
for program in pc98 kolva; do
    [[ -x $bin/$program ]] && cp "$bin/$program" "$work/alone/bin/"
done
expect_refused() {  # expect_refused WHAT MESSAGE COMMAND...
    local what=$1 message=$2
    shift 2
    "$@" >"$work/out" 2>&1 && { fail "$what worked without the PNG module"; return; }
    grep -qF "$message: the PNG library cannot be loaded (" "$work/out" ||
        fail "$what: no clear message: $(cat "$work/out")"
}
alone=$work/alone/bin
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
fi
[[ $failed -eq 0 ]] && echo "libpng is loaded only for a PNG"
exit $failed
