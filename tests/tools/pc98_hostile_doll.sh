#!/usr/bin/env bash
# pc98 load and hue98 on dolls made to hurt: one cel named thousands of times, cels too large
# for the memory, files that are no regular files, links leading out of the doll's folder.
# Each is drawn without the parts that cannot be, or refused with the image left as it was,
# and no run blocks, aborts or takes more memory than its distinct cels need.
# Usage: pc98_hostile_doll.sh BIN_DIR FIXTURE_DIR WORK_DIR TEST_PICTURES SANITIZED
set -uo pipefail
bin=$1 fixture=$2 work=$3 pictures=$4 sanitized=$5
rm -rf "$work" && mkdir -p "$work"
source "$(dirname "$0")/doll_checks.sh"
# A read that blocked would hold a run for good; the test's own time limit then fails it.
pc98() { "$bin/pc98" "$@"; }
# Under the address sanitizer a limit on the address space stops any program at its start.
limited() {  # limited KB COMMAND...: the command with at most KB of address space
    local kb=$1
    shift
    if [[ $sanitized == 1 ]]; then "$@"; else (ulimit -v "$kb" && "$@"); fi
}
warned() {  # warned DESCRIPTION MESSAGE_PART EXPECTED_GRID COMMAND...: status 0, the rest drawn
    local what=$1 part=$2 grid=$3
    shift 3
    if ! "$@" >"$work/out" 2>"$work/err"; then failed "$what: refused"; return; fi
    [[ -z $part ]] || grep -qF -- "$part" "$work/err" || failed "$what: the warning lacks '$part'"
    shows "$what" "$grid"
}

"$bin/pc98" reset 2>"$work/err" || failed "reset"
pc98 load -s 1 "$fixture/fixture.cnf" 2>"$work/err" || failed "the fixture doll"

# One cel of 1 MB named by 3,000 lines is read and decoded once: far less memory than 3,000
# copies would take, and the screen is that cel's.
doll
{ printf 'KiSS\x20\x08\x00\x00\x00\x04\x00\x04\x00\x00\x00\x00'; head -c 16 /dev/zero
  head -c 1048576 /dev/zero | tr '\0' '\1'; } >"$work/doll/big.cel"
{ printf '(12,6)\r\n%%fixture.kcf\r\n'; for ((i = 0; i < 3000; ++i)); do printf '#0 big.cel\r\n'; done
  printf '$0 0,0\r\n'; } >"$work/doll/many.cnf"
{ printf '. = 000\n1 = f00\nborder = 000\ngrid\n'
  for ((y = 0; y < 6; ++y)); do echo 111111111111; done; } >"$work/red.txt"
warned "one cel named 3,000 times" "" "$work/red.txt" limited 200000 pc98 load "$work/doll/many.cnf"
[[ -s $work/err ]] && failed "one cel named 3,000 times: messages"

# Cels larger than the memory left: a message and status 1, not an abort.
doll
printf '\x00\x10\x00\x10' >"$work/doll/huge.cel" && truncate -s $((4 + 4096 * 2048)) "$work/doll/huge.cel"
for n in 1 2 3; do cp "$work/doll/huge.cel" "$work/doll/huge$n.cel"; done
printf '%%fixture.kcf\r\n#0 huge1.cel\r\n#1 huge2.cel\r\n#2 huge3.cel\r\n$0 0,0 0,0 0,0\r\n' \
    >"$work/doll/huge.cnf"
if [[ $sanitized != 1 ]]; then
    refused "cels past the memory" "huge.cnf': there is not enough memory to draw the doll; the machine is unchanged" \
        limited 30000 pc98 load "$work/doll/huge.cnf"
    refused "hue98 with cels past the memory" "there is not enough memory" \
        limited 30000 pc98 hue98 "$work/doll/huge.cnf"
fi

# Files that are no regular files are never opened: a FIFO would block a reader for good.
doll && rm "$work/doll/hat.cel" && mkfifo "$work/doll/hat.cel"
warned "a FIFO as a cel" "hat.cel' cannot be read: it is a FIFO, not a regular file (\`$work/doll/fixture.cnf' line 5); the cel is left out" \
    "$fixture/set1-without-hat.txt" pc98 load -s 1 "$work/doll/fixture.cnf"
doll && rm "$work/doll/fixture.kcf" && mkfifo "$work/doll/fixture.kcf"
refused "a FIFO as the palette file" \
    "fixture.cnf' line 3: palette file \`$work/doll/fixture.kcf' cannot be read: it is a FIFO, not a regular file" \
    pc98 load "$work/doll/fixture.cnf"
refused "hue98 with a FIFO as the palette file" "it is a FIFO" pc98 hue98 "$work/doll/fixture.cnf"
mkfifo "$work/fifo.cnf"
refused "a FIFO as the configuration" "fifo.cnf' cannot be read: it is a FIFO, not a regular file" \
    pc98 load "$work/fifo.cnf"
ln -s /dev/zero "$work/zero.cnf"
refused "a device as the configuration" "zero.cnf' cannot be read: it is a device, not a regular file" \
    pc98 load "$work/zero.cnf"
mkdir "$work/folder.cnf"
refused "a folder as the configuration" "folder.cnf' cannot be read: it is a folder, not a regular file" \
    pc98 hue98 "$work/folder.cnf"

# The doll's files stay in its folder: a link leading out of it is no file of the doll.
doll && rm "$work/doll/hat.cel" && ln -s /etc/passwd "$work/doll/hat.cel"
warned "a cel linked out of the folder" \
    "\`$work/doll/hat.cel' cannot be opened: it is a link that leads out of the doll's folder" \
    "$fixture/set1-without-hat.txt" pc98 load -s 1 "$work/doll/fixture.cnf"
doll && rm "$work/doll/fixture.kcf" && ln -s /etc/passwd "$work/doll/FIXTURE.KCF"
refused "a palette file linked out of the folder" \
    "fixture.cnf' line 3: palette file \`$work/doll/fixture.kcf' cannot be opened: it is a link that leads out of the doll's folder" \
    pc98 hue98 "$work/doll/fixture.cnf"
doll && mv "$work/doll/hat.cel" "$work/doll/real.cel" && ln -s real.cel "$work/doll/hat.cel"
warned "a link inside the folder" "" "$fixture/set1.txt" pc98 load -s 1 "$work/doll/fixture.cnf"

[[ $failures -eq 0 ]] && echo "all hostile doll runs passed"
exit $((failures > 0))
