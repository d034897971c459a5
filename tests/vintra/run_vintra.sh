#!/usr/bin/env bash
# Runs the vintra program once and checks its exit status, its output bytes and its messages.
#   run_vintra.sh VINTRA WORKDIR [checks and inputs...] -- [vintra arguments...]
# Checks and inputs:
#   --status N        expected exit status (default 0)
#   --out HEX         expected output bytes, as a hex fixture
#   --no-out          expected: nothing written
#   --err TEXT        expected messages, a text file
#   --err-empty       expected: no messages
#   --err-has TEXT    expected: the messages hold TEXT
#   --stdin HEX       the standard input, from a hex fixture (default: empty)
#   --pipe            the standard input comes through a pipe instead of from a file
#   --input HEX       a file made from a hex fixture, named last on the command line
#   --stdout PATH     the standard output goes to PATH (for example /dev/full)
#   --unchanged PATH  PATH must hold the same bytes after the run
set -euo pipefail
vintra=$1 work=$2
shift 2
status=0 pipe=0 out="" no_out=0 err="" err_empty=0 err_has="" stdin_hex="" input_hex="" stdout_path="" unchanged=""
while [[ $# -gt 0 && $1 != "--" ]]; do
    case $1 in
        --status) status=$2; shift ;;
        --out) out=$2; shift ;;
        --no-out) no_out=1 ;;
        --err) err=$2; shift ;;
        --err-empty) err_empty=1 ;;
        --err-has) err_has=$2; shift ;;
        --stdin) stdin_hex=$2; shift ;;
        --pipe) pipe=1 ;;
        --input) input_hex=$2; shift ;;
        --stdout) stdout_path=$2; shift ;;
        --unchanged) unchanged=$2; shift ;;
        *) echo "run_vintra.sh: unknown check $1" >&2; exit 2 ;;
    esac
    shift
done
[[ $# -gt 0 ]] && shift
args=("$@")

rm -rf "$work" && mkdir -p "$work" && cd "$work"
: > stdin.bin
[[ -n $stdin_hex ]] && xxd -r -p "$stdin_hex" stdin.bin
if [[ -n $input_hex ]]; then
    xxd -r -p "$input_hex" input.kcf
    args+=(input.kcf)
fi
[[ -n $unchanged ]] && cp "$unchanged" unchanged.before
target=${stdout_path:-stdout.bin}

set +e
if [[ $pipe -eq 1 ]]; then
    cat stdin.bin | "$vintra" "${args[@]}" > "$target" 2> stderr.txt
    got=$?
else
    "$vintra" "${args[@]}" < stdin.bin > "$target" 2> stderr.txt
    got=$?
fi
set -e

fail=0
if [[ $got -ne $status ]]; then echo "exit status $got, expected $status"; fail=1; fi
if [[ -n $out ]]; then
    xxd -r -p "$out" expected.bin
    if ! cmp expected.bin stdout.bin; then
        echo "output differs:"; diff <(xxd expected.bin) <(xxd stdout.bin) | head -20; fail=1
    fi
fi
if [[ $no_out -eq 1 && -s stdout.bin ]]; then echo "output written:"; xxd stdout.bin | head; fail=1; fi
if [[ -n $err ]] && ! cmp -s "$err" stderr.txt; then
    echo "messages differ:"; diff <(cat -A "$err") <(cat -A stderr.txt); fail=1
fi
if [[ $err_empty -eq 1 && -s stderr.txt ]]; then echo "messages written:"; cat -A stderr.txt; fail=1; fi
if [[ -n $err_has ]] && ! grep -qF -- "$err_has" stderr.txt; then
    echo "messages lack '$err_has':"; cat -A stderr.txt; fail=1
fi
if [[ -n $unchanged ]] && ! cmp -s unchanged.before "$unchanged"; then
    echo "$unchanged was changed"; fail=1
fi
exit $fail
