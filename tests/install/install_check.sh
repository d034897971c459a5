#!/usr/bin/env bash
# `cmake --install` of a build folder staged under a scratch root (DESTDIR), checked as a new user
# finds it: the programs, compressed manual pages that man renders without a warning, the docs,
# the copyright and changelog, both desktop entries and the icons; then the installed kolva run
# by whoever runs the check (root too), which keeps its state file in the state folder and never
# in its own folder; then by an ordinary user from the prefix it cannot write, twice:
# the main window dragged by its frame in the first run opens where it was dropped in the
# second, the state file lies under XDG_STATE_HOME, and the second run says nothing about it.
# Under root the runs drop to an unprivileged uid; exit status 77 when that is not possible.
# Usage: install_check.sh BUILD_DIR VERSION
set -uo pipefail
build=$1 version=$2
top=$(mktemp -d /tmp/kolva-install.XXXXXX) || exit 1
prefix=$top/root$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
trap 'chmod -R u+w "$top" 2>/dev/null; rm -rf "$top"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! DESTDIR=$top/root cmake --install "$build" >"$top/install.log" 2>&1; then
    cat "$top/install.log"
    echo "FAIL: cmake --install"
    exit 1
fi

doc=$prefix/share/doc/kolva-vintra
for file in bin/kolva bin/vintra bin/pc98; do
    [[ -x $prefix/$file ]] || fail "$file is not installed"
done
for file in share/man/man1/kolva.1.gz share/man/man1/vintra.1.gz share/man/man1/pc98.1.gz \
    share/doc/kolva-vintra/README.md share/doc/kolva-vintra/samples/doll.png \
    share/doc/kolva-vintra/samples/doll.kcf share/doc/kolva-vintra/docs/main-window.png \
    share/doc/kolva-vintra/copyright share/doc/kolva-vintra/changelog.gz \
    share/applications/kolva.desktop share/applications/kolva-doll.desktop \
    share/mime/packages/kolva-vintra.xml; do
    [[ -f $prefix/$file ]] || fail "$file is not installed"
done
for size in 32 48 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/kolva.png
    file -b "$icon" 2>/dev/null | grep -q "PNG image data, $size x $size" ||
        fail "no ${size}x$size icon: $(file -b "$icon" 2>&1)"
done

zcat "$doc/changelog.gz" 2>/dev/null | head -1 | grep -qF "kolva-vintra ($version) " ||
    fail "the changelog's latest entry is not version $version"

for page in kolva vintra pc98; do
    manual=$prefix/share/man/man1/$page.1.gz
    [[ -f $manual ]] || continue
    warnings=$(MANWIDTH=80 man --warnings -l "$manual" 2>&1 >"$top/$page.txt")
    [[ -z $warnings ]] || fail "man $page.1 warns: $warnings"
    warnings=$(zcat "$manual" | groff -ww -man -Tutf8 -z 2>&1)
    [[ -z $warnings ]] || fail "groff -ww warns about $page.1: $warnings"
    grep -q "^NAME" "$top/$page.txt" || fail "man $page.1 rendered no NAME section"
    for section in SYNOPSIS DESCRIPTION ENVIRONMENT FILES "EXIT STATUS" EXAMPLES; do
        grep -q "^$section" "$top/$page.txt" || fail "man $page.1 has no $section section"
    done
done

applications=$prefix/share/applications
if command -v desktop-file-validate >/dev/null; then
    for entry in kolva.desktop kolva-doll.desktop; do
        problems=$(desktop-file-validate "$applications/$entry" 2>&1) ||
            fail "the desktop entry $entry: $problems"
    done
fi
# A KCF file opens on any machine: pc98 edit puts the driver and the file's doll or chart there.
grep -qx 'Exec=pc98 edit %f' "$applications/kolva.desktop" ||
    fail "the desktop entry does not open a file with pc98 edit"
# A doll's configuration is a text file; "*.cnf" also names other programs' files (my.cnf),
# which keep their own program, so the doll's entry claims no file type of its own. Dolls are
# passed around as LZH archives, which it opens too.
grep -qx 'Exec=pc98 edit %f' "$applications/kolva-doll.desktop" &&
    grep -qx 'MimeType=text/plain;application/x-lzh-compressed;' \
        "$applications/kolva-doll.desktop" ||
    fail "the doll's desktop entry does not offer pc98 edit for text files and LZH archives"
grep -qi 'cnf' "$prefix/share/mime/packages/kolva-vintra.xml" &&
    fail "the file types claim *.cnf"

[[ $("$prefix/bin/pc98" --version 2>&1) == "pc98 $version" ]] ||
    fail "installed pc98 --version: $("$prefix/bin/pc98" --version 2>&1)"

run_user() {  # run_user COMMAND...: in the user's work folder (or $cwd), with its own environment
    (cd "${cwd:-$user/work}" && "${as_user[@]}" env -i PATH="${bin:-$prefix/bin}:/usr/bin:/bin" \
        HOME="$user/home" XDG_STATE_HOME="$user/state" XDG_CONFIG_HOME="$user/config" \
        PC98_MACHINE="$user/machine.img" PC98_DISPLAY=none \
        ${ASAN_OPTIONS:+ASAN_OPTIONS=$ASAN_OPTIONS} ${UBSAN_OPTIONS:+UBSAN_OPTIONS=$UBSAN_OPTIONS} \
        "$@")
}
printf 'key esc\n' >"$top/esc.input"
chmod 644 "$top/esc.input"

# Whoever runs the check, root too, who could write the program's folder.
user=$top/self as_user=()
mkdir -p "$user/home" "$user/work"
run_user pc98 reset && run_user pc98 hue98 "$doc/samples/doll.png" &&
    run_user pc98 load "$doc/samples/doll.png" && run_user cp "$doc/samples/doll.kcf" colours.kcf &&
    run_user env PC98_INPUT="$top/esc.input" kolva colours.kcf >/dev/null 2>"$top/self.err" ||
    fail "the installed kolva run by $(id -un): $(cat "$top/self.err")"
[[ -f $user/state/kolva/kolvastat ]] ||
    fail "the installed kolva run by $(id -un) kept no state file under XDG_STATE_HOME"
[[ ! -e $prefix/bin/kolvastat ]] ||
    fail "the installed kolva run by $(id -un) wrote its state file into its own folder"

# The install into a prefix of the user's choosing, and its kolva run by USER in its own folders.
scratch=$top/prefix
cmake --install "$build" --prefix "$scratch" >"$top/prefix.log" 2>&1 || {
    cat "$top/prefix.log"
    fail "cmake --install --prefix"
}
run_from_scratch_prefix() {  # run_from_scratch_prefix WHO
    local bin=$scratch/bin
    mkdir -p "$user/home" "$user/work"
    [[ ${#as_user[@]} -eq 0 ]] || chown -R "$uid:$gid" "$user" "$scratch"
    run_user pc98 reset && run_user pc98 hue98 "$doc/samples/doll.png" &&
        run_user cp "$doc/samples/doll.kcf" colours.kcf &&
        run_user env PC98_INPUT="$top/esc.input" kolva colours.kcf >/dev/null 2>"$user.err" ||
        fail "kolva of --prefix $scratch run by $1: $(cat "$user.err")"
    [[ -f $user/state/kolva/kolvastat ]] ||
        fail "kolva of --prefix $scratch run by $1 kept no state file under XDG_STATE_HOME"
    [[ ! -e $scratch/bin/kolvastat ]] ||
        fail "kolva of --prefix $scratch run by $1 wrote its state file into its own folder"
    rm -f "$scratch/bin/kolvastat"
}
user=$top/self-prefix
run_from_scratch_prefix "$(id -un)"

# The ordinary user: under root an unprivileged uid, else this user with the prefix read-only.
# The user's folders (home, state, configuration, work, the machine image) are its own.
user=$top/user
mkdir -p "$user/home" "$user/work"
as_user=()
if [[ $(id -u) -eq 0 ]]; then
    if ! command -v setpriv >/dev/null; then
        echo "SKIP: no setpriv to run as an ordinary user"
        exit 77
    fi
    uid=$(id -u nobody 2>/dev/null || echo 65534)
    gid=$(id -g nobody 2>/dev/null || echo 65534)
    chmod 755 "$top"
    chown -R "$uid:$gid" "$user"
    as_user=(setpriv "--reuid=$uid" "--regid=$gid" --clear-groups)
    setpriv "--reuid=$uid" "--regid=$gid" --clear-groups true 2>/dev/null || {
        echo "SKIP: cannot change to uid $uid"
        exit 77
    }
else
    chmod -R a-w "$prefix"
fi
"${as_user[@]}" touch "$prefix/bin/kolvastat" 2>/dev/null && fail "the user can write the prefix"
if [[ ${#as_user[@]} -gt 0 ]]; then
    user=$top/user-prefix
    run_from_scratch_prefix "uid $uid, the prefix's owner"
    user=$top/user
fi

run_user pc98 reset && run_user pc98 hue98 "$doc/samples/doll.png" &&
    run_user pc98 load "$doc/samples/doll.png" || fail "pc98 as the user"
run_user cp "$doc/samples/doll.kcf" colours.kcf

# The main window's title bar lies just above its client area at (352, 40).
cat >"$top/drag.input" <<EOF
move 400 35
press left
move 450 60
release left
wait 3
snap $user/first.png
key esc
EOF
cat >"$top/again.input" <<EOF
wait 3
snap $user/second.png
key esc
EOF
chmod 644 "$top"/*.input
run_user env PC98_INPUT="$top/drag.input" kolva colours.kcf >/dev/null 2>"$top/first.err" ||
    fail "the first run ended with status $?: $(cat "$top/first.err")"
state=$user/state/kolva/kolvastat
grep -qF "\`\`$state'' open error!" "$top/first.err" ||
    fail "the first run did not report the new state file: $(cat "$top/first.err")"
grep -qx "position 402, 65" "$state" 2>/dev/null ||
    fail "the state file under XDG_STATE_HOME lacks the dragged position: $(cat "$state" 2>&1)"
[[ $(stat -c %a "$user/state/kolva" 2>/dev/null) == 700 ]] || fail "the state folder is not private"
[[ ! -e $prefix/bin/kolvastat ]] || fail "a state file appeared in the prefix"

# The first run saved its colour file; the same file again gives the same grid.
run_user cp "$doc/samples/doll.kcf" colours.kcf
run_user env PC98_INPUT="$top/again.input" kolva colours.kcf >/dev/null 2>"$top/second.err" ||
    fail "the second run ended with status $?: $(cat "$top/second.err")"
grep -qi "kolvastat\|state" "$top/second.err" &&
    fail "the second run complained: $(cat "$top/second.err")"
cmp -s "$user/first.png" "$user/second.png" ||
    fail "the second run did not open the main window where the first left it"

# The desktop entry's command on a KCF file, started in the home folder as a desktop starts it,
# on a machine image that is not there yet: kolva edits that file over the chart of its palettes
# and saves it at the end, which replaces it by a new file. The main window lies at 402, 65 since
# the drag above: a click on a cell of set 0, one on its red button.
printf 'click left 410 142\nclick left 411 74\nkey esc\n' >"$top/edit.input"
chmod 644 "$top/edit.input"
command=$(sed -n 's/^Exec=//p' "$prefix/share/applications/kolva.desktop")
run_user cp "$doc/samples/doll.kcf" "$user/home/opened.kcf"
before=$(stat -c %i "$user/home/opened.kcf")
cwd=$user/home run_user env PC98_INPUT="$top/edit.input" PC98_MACHINE="$user/new-machine.img" \
    ${command//%f/$user/home/opened.kcf} >/dev/null 2>"$top/desktop.err" ||
    fail "the desktop entry's command: $(cat "$top/desktop.err")"
[[ $(stat -c %i "$user/home/opened.kcf") != "$before" ]] ||
    fail "the desktop entry's command did not save the file it was given"

[[ $failures -eq 0 ]] && echo "the installed programs passed"
exit $((failures > 0))
