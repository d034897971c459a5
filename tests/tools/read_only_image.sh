#!/usr/bin/env bash
# A machine image without write permission is the user's: the programs that would change the
# machine refuse it at their start with a message naming it, and leave it and its folder as they
# were; the programs that only read the machine still run on it.
# Usage: read_only_image.sh BIN_DIR SAMPLES_DIR WORK_DIR
set -uo pipefail
bin=$1 samples=$2 work=$3
rm -rf "$work" && mkdir -p "$work/machine"
export PC98_DISPLAY=none PC98_MACHINE=$work/machine/machine.img
unset PC98_INPUT PC98_SNAPSHOT PC98_MEMORY_KB
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
"$bin/pc98" reset && "$bin/pc98" hue98 || fail "cannot set up the machine"
rm -f "$PC98_MACHINE.lock"
chmod 0444 "$PC98_MACHINE"
cp -p "$PC98_MACHINE" "$work/image.before"
listing() { (cd "$work/machine" && ls -A); }
before=$(listing)
printf 'key esc\n' >"$work/esc.input"
mkdir -p "$work/run"

# name|command...: each ends with status 1, says "read-only" and names the image.
refusing=(
    "hue98|$bin/pc98 hue98 -b 50"
    "load|$bin/pc98 load $samples/doll.png"
    "reset|$bin/pc98 reset"
    "kolva|env PC98_INPUT=$work/esc.input $bin/kolva -m$work/run $work/run/colours.kcf"
)
for entry in "${refusing[@]}"; do
    IFS='|' read -r name command <<<"$entry"
    read -ra words <<<"$command"
    (cd "$work/run" && "${words[@]}" >/dev/null 2>"$work/$name.err")
    status=$?
    [[ $status -eq 1 ]] || fail "$name: status $status"
    grep -qF "machine image $PC98_MACHINE is read-only" "$work/$name.err" ||
        { fail "$name: the message does not name the read-only image"; cat "$work/$name.err"; }
    cmp -s "$PC98_MACHINE" "$work/image.before" || fail "$name: the image changed"
    [[ $(stat -c %a "$PC98_MACHINE") == 444 ]] || fail "$name: the image became $(stat -c %a "$PC98_MACHINE")"
    [[ $(listing) == "$before" ]] || fail "$name: the image's folder now holds $(listing | tr '\n' ' ')"
done
[[ -z $(cd "$work/run" && ls -A) ]] || fail "kolva wrote files before it refused the image"

# The readers run on it as before.
"$bin/pc98" info >"$work/info.out" || fail "info: status $?"
grep -qF "$PC98_MACHINE" "$work/info.out" || fail "info: the image is not named"
"$bin/pc98" snap "$work/shot.png" || fail "snap: status $?"
head -c 320 /dev/zero >"$work/old.kcf"
"$bin/vintra" "$work/old.kcf" >/dev/null || fail "vintra: status $?"

[[ $failures -eq 0 ]] && echo "all read-only image runs passed"
exit $((failures > 0))
