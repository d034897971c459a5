# Shared by the window tests and the idle benchmark: an Xvfb server on a free display number.
# Source it; call start_xvfb [WIDTHxHEIGHT] (1600x1000 by default), and stop_xvfb at the end
# (the trap does it too).

xvfb_pid=""

start_xvfb() {
    # Xvfb picks a free display itself and writes its number once it accepts clients, so tests
    # running side by side never share or race for one. Without -noreset the server starts
    # afresh whenever its last client leaves, and a program connecting just then is refused.
    local number_file n="" size=${1:-1600x1000}
    number_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$number_file" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 300); do
        n=$(tr -dc '0-9' <"$number_file")
        [[ -n $n ]] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    rm -f "$number_file"
    if [[ -z $n ]]; then
        echo "Xvfb did not start" >&2
        stop_xvfb
        return 1
    fi
    export DISPLAY=":$n"
}

stop_xvfb() {
    if [[ -n $xvfb_pid ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=""
    fi
}

# Waits until a window whose whole title matches this pattern is mapped; prints its id.
wait_for_window() {
    local title=$1 id
    for _ in $(seq 300); do
        id=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1) || true
        [[ -n $id ]] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

# For the runs of kolva in a window: `kolva_pid` is the kolva started in the background, and
# stop_kolva_and_xvfb ends it and the server (an EXIT trap calls it).
kolva_pid=""
# Waits until kolva has ended and sets `status` to its exit status. A kolva that never ends is
# stopped by the test's own time limit.
wait_for_kolva_end() {
    status=0
    wait "$kolva_pid" || status=$?
    kolva_pid=""
}
stop_kolva_and_xvfb() {
    [[ -n $kolva_pid ]] && kill "$kolva_pid" 2>/dev/null || true
    stop_xvfb
}

# For a kolva run with the SDL calls library preloaded, its log in `calls_log`: how many lines of
# a kind the log holds.
calls_log=""
count_calls() { grep -c "^$1" "$calls_log" || true; }
# Waits until kolva has gone idle N more times: it has taken every input sent before.
wait_idle() {
    local until=$(($(count_calls idle) + $1))
    for _ in $(seq 600); do
        (($(count_calls idle) >= until)) && return 0
        kill -0 "$kolva_pid" 2>/dev/null || break
        sleep 0.05
    done
    echo "kolva did not go idle"
    cat "$work/kolva.out"
    exit 1
}
# Waits until kolva's window has settled: ten idle turns with nothing presented in between.
wait_settled() {
    for _ in $(seq 600); do
        [[ $(awk '/^present/ { idle = 0 } /^idle/ { ++idle } END { print idle + 0 }' "$calls_log") -ge 10 ]] &&
            break
        sleep 0.05
    done
}

# The machine such a run starts from, its image in WORK: the sample picture on the screen in its
# own palette; and a copy of the sample colour file, WORK/colours.kcf.
prepare_sample_machine() {  # prepare_sample_machine BIN_DIR SAMPLES_DIR WORK
    export PC98_MACHINE=$3/machine.img PC98_DISPLAY=sdl
    unset PC98_INPUT PC98_SNAPSHOT
    "$1/pc98" reset
    "$1/pc98" hue98 "$2/doll.png"
    "$1/pc98" load "$2/doll.png"
    cp "$2/doll.kcf" "$3/colours.kcf"
}

# The start of a test of kolva in a window: skipped (exit 77) without kolva or one of the TOOLS;
# otherwise the EXIT trap set, WORK made empty (and `work` made absolute) and the sample machine
# prepared in it.
begin_kolva_window_test() {  # begin_kolva_window_test BIN_DIR SAMPLES_DIR WORK TOOL...
    local bin=$1 samples=$2 tool
    work=$3
    shift 3
    [[ -x $bin/kolva ]] || { echo "kolva is not built: skipped"; exit 77; }
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "$tool is missing: skipped"; exit 77; }
    done
    trap stop_kolva_and_xvfb EXIT
    rm -rf "$work" && mkdir -p "$work" && work=$(cd "$work" && pwd)
    prepare_sample_machine "$bin" "$samples" "$work"
}

# A benchmark's start: the sample machine in a scratch folder, `work`, which the EXIT trap
# removes after stopping kolva and the server.
begin_sample_session() {  # begin_sample_session BIN_DIR SAMPLES_DIR
    work=$(mktemp -d)
    trap 'stop_kolva_and_xvfb; rm -rf "$work"' EXIT
    prepare_sample_machine "$1" "$2" "$work"
}
