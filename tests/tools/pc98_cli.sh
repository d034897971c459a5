#!/usr/bin/env bash
# pc98 as a user runs it, on a machine image of its own: every command, and bad input that
# must leave the image as it was.
# Usage: pc98_cli.sh BIN_DIR SAMPLES_DIR WORK_DIR TEST_PICTURES
set -uo pipefail
bin=$1 samples=$2 work=$3 pictures=$4
rm -rf "$work" && mkdir -p "$work"
export PC98_MACHINE=$work/machine.img PC98_DISPLAY=none
unset PC98_INPUT PC98_SNAPSHOT PC98_MEMORY_KB
failures=0
check() {  # check DESCRIPTION COMMAND...: the command must succeed
    local what=$1
    shift
    if ! "$@" >"$work/out" 2>"$work/err"; then
        echo "FAIL: $what"; cat "$work/err"; failures=$((failures + 1))
    fi
}
refused() {  # refused DESCRIPTION MESSAGE_PART COMMAND...: non-zero, the message, image unchanged
    local what=$1 part=$2
    shift 2
    local before after
    before=$(cksum <"$PC98_MACHINE")
    if "$@" >"$work/out" 2>"$work/err"; then
        echo "FAIL: $what: accepted"; failures=$((failures + 1)); return
    fi
    after=$(cksum <"$PC98_MACHINE")
    grep -qF -- "$part" "$work/err" || { echo "FAIL: $what: message"; cat "$work/err"; failures=$((failures + 1)); }
    [[ $before == "$after" ]] || { echo "FAIL: $what: the image changed"; failures=$((failures + 1)); }
}
has() { grep -qF -- "$1" "$work/out" || { echo "FAIL: output lacks '$1'"; cat "$work/out"; failures=$((failures + 1)); }; }

check "info before there is an image" "$bin/pc98" info
has "machine image: $PC98_MACHINE (none yet: a new machine)"
[[ ! -e $PC98_MACHINE ]] || { echo "FAIL: info made an image"; failures=$((failures + 1)); }
check "reset" "$bin/pc98" reset
check "info" "$bin/pc98" info
has "machine image: $PC98_MACHINE"
has "palette driver hue98: not installed"

check "hue98 with brightness from a colour file" "$bin/pc98" hue98 -b 60 "$samples/doll.kcf"
check "info" "$bin/pc98" info
has "brightness 60%"
check "hue98 at full brightness" "$bin/pc98" hue98
check "info" "$bin/pc98" info
has "brightness 100%"
check "load the sample" "$bin/pc98" load "$samples/doll.png"
check "an input script meant for the editor is not the tool's" \
    env PC98_INPUT="$work/no-such.input" "$bin/pc98" load "$samples/doll.png"
check "snap" "$bin/pc98" snap "$work/screen.png"
check "the snapshot shows the sample" "$pictures" same "$samples/doll.png" "$work/screen.png"

check "reset" "$bin/pc98" reset
check "make a MAG picture" "$pictures" mag "$samples/doll.png" "$work/doll.mag"
check "load the MAG picture" "$bin/pc98" load "$work/doll.mag"
check "snap" "$bin/pc98" snap "$work/mag.png"
check "the MAG picture decodes to the sample" "$pictures" same "$samples/doll.png" "$work/mag.png"

check "257 colours" "$pictures" colours 257 "$work/257.png"
refused "a PNG of 257 colours" "more than 256 colours" "$bin/pc98" load "$work/257.png"
head -c 200 "$samples/doll.png" >"$work/cut.png"
refused "a PNG cut short" "damaged PNG" "$bin/pc98" load "$work/cut.png"
head -c 300 "$work/doll.mag" >"$work/cut.mag"
refused "a MAG picture cut short" "damaged MAG" "$bin/pc98" load "$work/cut.mag"
refused "a colour file as a picture" "neither a PNG nor a MAG" "$bin/pc98" load "$samples/doll.kcf"
refused "a missing picture" "cannot be opened" "$bin/pc98" load "$work/missing.png"
refused "an empty picture name" "cannot be opened" "$bin/pc98" load ""
refused "an empty palette file name" "cannot be opened" "$bin/pc98" hue98 ""
refused "a brightness above 100" "not 0 to 100" "$bin/pc98" hue98 -b 150
refused "a palette from a file that has none" "neither a KCF" "$bin/pc98" hue98 "$samples/demo.input"
refused "the image in use" "in use by another program" \
    flock "$PC98_MACHINE.lock" "$bin/pc98" hue98 -b 10
refused "show without a window" "needs a window" env PC98_DISPLAY=none "$bin/pc98" show
refused "reset to a memory too small for a program" "does not fit in 32 KB" \
    env PC98_MEMORY_KB=32 "$bin/pc98" reset
check "an existing image boots whatever size a new one would have" \
    env PC98_MEMORY_KB=32 "$bin/pc98" info
"$bin/pc98" >/dev/null 2>&1
[[ $? -eq 2 ]] || { echo "FAIL: no command is not a usage error"; failures=$((failures + 1)); }

# --help and --version answer on the standard output; a wrong command line gets the usage on
# the standard error stream.
streams() {  # streams DESCRIPTION STATUS OUT_PATTERN ERR_PATTERN ARGUMENTS...: '' = empty
    local what=$1 want=$2 out=$3 err=$4 status
    shift 4
    "$bin/pc98" "$@" >"$work/out" 2>"$work/err"
    status=$?
    [[ $status -eq $want ]] || { echo "FAIL: $what: status $status"; failures=$((failures + 1)); }
    for stream in out err; do
        local pattern=$out
        [[ $stream == err ]] && pattern=$err
        if [[ -z $pattern ]]; then
            [[ ! -s $work/$stream ]] || { echo "FAIL: $what: std$stream not empty"; failures=$((failures + 1)); }
        elif ! grep -qE -- "$pattern" "$work/$stream"; then
            echo "FAIL: $what: std$stream lacks /$pattern/"; cat "$work/$stream"; failures=$((failures + 1))
        fi
    done
}
streams "--version" 0 '^pc98 [0-9]+\.[0-9]+\.[0-9]+$' '' --version
streams "--help" 0 '^usage: pc98 COMMAND' '' --help
streams "-h" 0 '^usage: pc98 COMMAND' '' -h
for command in hue98 load snap show info reset --version --help; do
    streams "--help names $command" 0 "^  $command( |,|$)" '' --help
done
streams "an unknown command" 2 '' '^usage: pc98 COMMAND' frobnicate
streams "--version with an argument" 2 '' '^usage: pc98' --version now

printf 'garbage' >"$PC98_MACHINE"
refused_damaged=$("$bin/pc98" info 2>&1) && { echo "FAIL: a damaged image was booted"; failures=$((failures + 1)); }
grep -qF "$PC98_MACHINE" <<<"$refused_damaged" || { echo "FAIL: the message does not name the image"; failures=$((failures + 1)); }
check "reset over a damaged image" "$bin/pc98" reset
[[ -f $PC98_MACHINE.damaged ]] || { echo "FAIL: the damaged image was not kept"; failures=$((failures + 1)); }
check "info after the reset" "$bin/pc98" info

[[ $failures -eq 0 ]] && echo "all pc98 runs passed"
exit $((failures > 0))
