#!/usr/bin/env bash
# What the programs write where the user reads it, run as a user runs them: a standard output
# that cannot be written fails the run, a file-size limit stops vintra with its message, and
# control bytes of a file name reach the terminal escaped.
# Usage: program_output.sh BIN_DIR SAMPLES_DIR WORK_DIR
set -uo pipefail
bin=$1 samples=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
export PC98_DISPLAY=none PC98_MACHINE=$work/machine.img
unset PC98_INPUT PC98_SNAPSHOT PC98_MEMORY_KB
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
"$bin/pc98" reset && "$bin/pc98" hue98 || fail "cannot set up the machine"
printf 'key esc\n' >"$work/esc.input"
# Ten palettes of the old format, and a KISS/GS file of 2,000 palettes of 16 24-bit colours.
head -c 320 /dev/urandom >"$work/old.kcf"
{ printf 'KiSS\x10\x18\x00\x00\x10\x00\xd0\x07'; head -c 20 /dev/zero; head -c 96000 /dev/urandom; } \
    >"$work/large.kcf"

# --- A standard output that cannot be written -------------------------------------------------
# name|message|command...: run with the standard output on a full device, each ends with status
# 1 and says why.
full_cases=(
    "pc98_info|pc98: cannot write the standard output: No space left on device|$bin/pc98 info"
    "pc98_version|pc98: cannot write the standard output|$bin/pc98 --version"
    "pc98_help|pc98: cannot write the standard output|$bin/pc98 --help"
    "vintra|write error!|$bin/vintra -p0 $work/old.kcf"
    "kolva_debug|kolva: cannot write the standard output|env PC98_INPUT=$work/esc.input $bin/kolva -d -m$work $work/colours.kcf"
)
for entry in "${full_cases[@]}"; do
    IFS='|' read -r name message command <<<"$entry"
    read -ra words <<<"$command"
    (cd "$work" && "${words[@]}" >/dev/full 2>"$work/$name.err")
    status=$?
    [[ $status -eq 1 ]] || fail "$name to /dev/full: status $status"
    grep -qF -- "$message" "$work/$name.err" || { fail "$name to /dev/full: no '$message'"; cat "$work/$name.err"; }
    # The same run to a file succeeds, so that it is the output alone that failed.
    (cd "$work" && "${words[@]}" >"$work/$name.out" 2>/dev/null) || fail "$name to a file: status $?"
    [[ -s $work/$name.out ]] || fail "$name to a file: nothing written"
done

# Output one byte longer than the standard output's buffer (the device's block size): the last
# write finds the buffer full, fails and drops its byte, so the flush at the end has nothing
# left to fail on and only the stream's error says that the output was lost. The image's path,
# padded with slashes, makes pc98 info's output that long.
block=$(stat -c %o /dev/full)
"$bin/pc98" info >"$work/info.out" || fail "pc98 info to a file: status $?"
# The long path has `padding` slashes where the image's own path has one.
padding=$((block + 2 - $(stat -c %s "$work/info.out")))
if ((padding < 1 || ${#work} + padding > 4000)); then
    echo "the standard output's buffer of $block bytes is more than a path fills: not run"
else
    long_path="$work$(printf '/%.0s' $(seq "$padding"))machine.img"
    PC98_MACHINE=$long_path "$bin/pc98" info >"$work/long_info.out"
    [[ $(stat -c %s "$work/long_info.out") -eq $((block + 1)) ]] \
        || fail "pc98 info with a long path: not $((block + 1)) bytes"
    PC98_MACHINE=$long_path "$bin/pc98" info >/dev/full 2>"$work/long_info.err"
    status=$?
    [[ $status -eq 1 ]] || fail "pc98 info of $((block + 1)) bytes to /dev/full: status $status"
    grep -qF "pc98: cannot write the standard output" "$work/long_info.err" \
        || fail "pc98 info of $((block + 1)) bytes to /dev/full: no message"
fi

# --- vintra under a file-size limit -----------------------------------------------------------
mkdir -p "$work/limit"
(cd "$work/limit" && bash -c 'ulimit -f 16 && exec "$@"' vintra "$bin/vintra" -a -p0 "$work/large.kcf" \
    >"$work/limit/out.kcf" 2>"$work/limit.err")
status=$?
[[ $status -eq 1 ]] || fail "vintra under ulimit -f: status $status (above 128: a signal)"
grep -qxF $'write error!\a' "$work/limit.err" || { fail "vintra under ulimit -f: no 'write error!'"; cat "$work/limit.err"; }
left=$(cd "$work/limit" && ls -A | grep -vxF out.kcf)
[[ -z $left ]] || fail "vintra under ulimit -f: left behind: $left"

# --- Control bytes of a file name ---------------------------------------------------------------
# name|expected line|command...: the line holds the name with ESC as \033 and no raw ESC at all;
# the bell after vintra's and kolva's messages stays one.
esc=$'\033'
mkdir -p "$work/names/d${esc}[2Jir.kcf"
name_cases=(
    "pc98_load|pc98: \`\\033[31mred.png' cannot be opened; the machine is unchanged|$bin/pc98 load ${esc}[31mred.png"
    "vintra_open|\`\`\\033]0;title.kcf'' open error!"$'\a'"|$bin/vintra -p0 ${esc}]0;title.kcf"
    "kolva_read| kolva:\`\`d\\033[2Jir.kcf'' read error!"$'\a'"|env PC98_INPUT=$work/esc.input $bin/kolva -m$work/names d${esc}[2Jir.kcf"
)
for entry in "${name_cases[@]}"; do
    IFS='|' read -r name line command <<<"$entry"
    read -ra words <<<"$command"
    (cd "$work/names" && "${words[@]}" >/dev/null 2>"$work/$name.err")
    grep -qxF -- "$line" "$work/$name.err" || { fail "$name: no line '$line'"; od -c "$work/$name.err" | head; }
    ! grep -q "$esc" "$work/$name.err" || fail "$name: a raw ESC reached the terminal"
done

# The machine's own words name the image escaped too: here its write before the shell fails.
escaped_machine="$work/m${esc}[31m"
mkdir -p "$escaped_machine"
PC98_MACHINE="$escaped_machine/machine.img" "$bin/pc98" reset
PC98_MACHINE="$escaped_machine/machine.img" "$bin/pc98" hue98 "$samples/doll.kcf"
printf 'key !\nkey esc\n' >"$work/names/shell.input"
# Without a terminal the shell would open in the desktop's terminal emulator: a stand-in.
emulator=$(cd "$(dirname "$0")/../support/terminal" && pwd)
(cd "$work/names" && ulimit -f 64 && PATH="$emulator:$PATH" PC98_MACHINE="$escaped_machine/machine.img" \
    PC98_INPUT="$work/names/shell.input" SHELL=/bin/true "$bin/kolva" -i -d -m. >/dev/null \
    2>"$work/shell.err")
line="kolva: machine image $work/m\\033[31m/machine.img cannot be written: File too large; nothing was run"
grep -qxF -- "$line" "$work/shell.err" || { fail "shell: no line '$line'"; od -c "$work/shell.err" | head; }
! grep -q "$esc" "$work/shell.err" || fail "shell: a raw ESC reached the terminal"

[[ $failures -eq 0 ]] && echo "all program output runs passed"
exit $((failures > 0))
