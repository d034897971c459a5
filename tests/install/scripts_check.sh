#!/usr/bin/env bash
# The build scripts with stand-ins for cmake, ctest, cpack, nproc and dpkg-query on PATH, each
# logging how it was called: the builds take CMAKE_BUILD_PARALLEL_LEVEL jobs and the test runs
# CTEST_PARALLEL_LEVEL tests when those are set, else one a core; scripts/package prints the
# path of the package it made, and nothing else, on standard output.
# Usage: scripts_check.sh SOURCE_DIR
set -uo pipefail
root=$1
top=$(mktemp -d /tmp/kolva-scripts.XXXXXX) || exit 1
trap 'rm -rf "$top"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir "$top/bin"
log=$top/calls.log
stand_in() {  # stand_in NAME BODY: a program that logs its words, then runs BODY
    printf '#!/bin/sh\necho "%s $*" >>"%s"\n%s\n' "$1" "$log" "$2" >"$top/bin/$1"
    chmod +x "$top/bin/$1"
}
# cmake makes the build folder it configures; cpack a package in the current folder.
stand_in cmake 'while [ $# -gt 0 ]; do [ "$1" = -B ] && mkdir -p "$2"; shift; done'
stand_in ctest ''
stand_in cpack 'echo "CPack: package made" && : >kolva-vintra_1.0.0_amd64.deb'
stand_in nproc 'echo 7'
stand_in dpkg-query 'printf "install ok installed"'

# run NAME [VAR=VALUE...]: scripts/NAME in a fresh build folder; its stdout in $top/out.
run() {
    local name=$1
    shift
    : >"$log"
    rm -rf "$top/build"
    env -u CMAKE_BUILD_PARALLEL_LEVEL -u CTEST_PARALLEL_LEVEL -u ASAN_BUILD_DIR \
        PATH="$top/bin:$PATH" BUILD_DIR="$top/build" ASAN_BUILD_DIR="$top/build" "$@" \
        "$root/scripts/$name" >"$top/out" 2>"$top/err" || fail "scripts/$name $*: $(cat "$top/err")"
}
expect_call() {  # expect_call WHAT PATTERN
    grep -qE "$2" "$log" || fail "$1: no call like '$2' in: $(tr '\n' '|' <"$log")"
}

# script | variables | build jobs | tests at a time (none: the script runs no tests)
for case in "build||7|" "build|CMAKE_BUILD_PARALLEL_LEVEL=3|3|" \
    "test||7|7" "test|CMAKE_BUILD_PARALLEL_LEVEL=3 CTEST_PARALLEL_LEVEL=2|3|2" \
    "test-sanitized|CTEST_PARALLEL_LEVEL=5|7|5" "package||7|" \
    "package|CMAKE_BUILD_PARALLEL_LEVEL=4|4|"; do
    IFS='|' read -r name variables jobs tests <<<"$case"
    # shellcheck disable=SC2086
    run "$name" $variables
    label="scripts/$name with ${variables:-no variable}"
    expect_call "$label" "^cmake --build $top/build (.* )?-j$jobs( |\$)"
    [[ -z $tests ]] || expect_call "$label" "^ctest .*-j$tests( |\$)"
done

run package
[[ $(cat "$top/out") == "$top/build/kolva-vintra_1.0.0_amd64.deb" ]] ||
    fail "scripts/package printed '$(cat "$top/out")', not the package's path"
[[ -f $top/build/kolva-vintra_1.0.0_amd64.deb ]] || fail "scripts/package left no package"
expect_call "scripts/package" "^cmake -S $root -B $top/build .*-DPC98_TESTS=OFF"
expect_call "scripts/package" "^cpack -G DEB"

[[ $failures -eq 0 ]] && echo "the scripts passed"
exit $((failures > 0))
