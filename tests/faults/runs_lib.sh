# Sourced by the fault runs of whole programs once they have named their work folder `work`:
# the folder made new, the machine's environment cleared, and `fail`, which the run's exit
# status `failed` follows.
rm -rf "$work" && mkdir -p "$work"
export PC98_DISPLAY=none
unset PC98_INPUT PC98_SNAPSHOT PC98_LOCK_SOCKET PC98_MACHINE PC98_DOLL PC98_DOLL_SET PC98_DOLL_KCF
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}
