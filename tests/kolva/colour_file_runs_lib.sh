# What the whole-program runs of the colour file share: file makers, a run of the editor in a
# folder of its own, and checks of its messages. Sourced with $kolva, $fixtures and $work set.
export PC98_DISPLAY=none
# The checks fed a file through a pipe run in this shell, so that their failures count.
shopt -s lastpipe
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
anything() { local n=$1 seed=$2 i hex out=""; for ((i = 0; i < n; ++i)); do printf -v hex '\\x%02x' $(((i * 37 + seed) % 256)); out+=$hex; done; printf "$out"; }
# N bytes of the pattern of `anything`, for files too large to make a byte at a time.
many() {
    local n=$1 seed=$2 f=$work/pattern.$1.$2
    anything 4096 "$seed" >"$f"
    while (($(stat -c %s "$f") < n)); do cat "$f" "$f" >"$f.twice" && mv "$f.twice" "$f"; done
    head -c "$n" "$f"
}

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

