#!/usr/bin/env bash
# run_test.sh SOURCE_DIR QUORL TIXO: ./run and ./test against a stand-in cmake (and stand-ins for
# the package check, clang-format and ctest), so that nothing is built here. ./run must build the
# program asked for and no other target, configure a new build folder as ./test does and an
# existing one not at all; --help and --version must be answered without a display.
set -u
source_dir=$1
quorl=$2
tixo=$3
source "$(dirname "${BASH_SOURCE[0]}")/../checks.sh"

# The stand-in cmake records each call on a line; configuring makes the folder's build.ninja.
mkdir "$work/bin"
cat >"$work/bin/cmake" <<'STUB'
#!/usr/bin/env bash
echo "$*" >>"$STUB_DIR/calls"
while [ $# -gt 0 ]; do
    [ "$1" = -B ] && mkdir -p "$2" && touch "$2/build.ninja"
    shift
done
exit 0
STUB
printf '#!/bin/sh\nprintf "install ok installed"\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/clang-format"
printf '#!/bin/sh\necho "ctest $*" >>"$STUB_DIR/calls"\n' >"$work/bin/ctest"
chmod +x "$work/bin"/*
export PATH="$work/bin:$PATH" STUB_DIR="$work"
# No display: only what needs no window may run.
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

# A build folder holding the real window programs, and a console one that says how it was run.
mkdir -p "$work/build/gui" "$work/build/tictactoe" "$work/build/console"
ln -s "$quorl" "$work/build/gui/quorl"
ln -s "$tixo" "$work/build/tictactoe/Tixo"
printf '#!/bin/sh\necho "checkers ran: $*"\n' >"$work/build/console/checkers"
chmod +x "$work/build/console/checkers"
cp -r "$work/build" "$work/new"
rm -f "$work/new/build.ninja"
touch "$work/build/build.ninja"

# run ARGS...: ./run on $work/build; its output in $out, its status in $status.
run() {
    rm -f "$work/calls"
    out=$(QUORL_BUILD_DIR=${folder:-$work/build} "$source_dir/run" "$@" 2>&1)
    status=$?
}

# --help and --version are answered with no display, after only their own program is built.
while IFS='|' read -r args expected target; do
    eval "set -- $args"
    run "$@"
    [ $status -eq 0 ] || fail "./run $args: status $status: $out"
    grep -q "$expected" <<<"$out" || fail "./run $args: '$expected' not in: $out"
    [ "$(cat "$work/calls" 2>/dev/null)" = "--build $work/build --target $target" ] ||
        fail "./run $args built: $(cat "$work/calls" 2>/dev/null)"
done <<'CASES'
quorl --version|^quorl [0-9]|quorl
quorl --help|^Usage: quorl|quorl
quorl some.pdn --version|^quorl [0-9]|quorl
tixo --version|^Tixo [0-9]|Tixo
tixo --help|^Usage: Tixo|Tixo
CASES

# A window with no display: said at once, before any build.
for program in "" quorl tixo; do
    run $program
    [ $status -eq 1 ] || fail "./run $program with no display: status $status"
    grep -q "No display found" <<<"$out" || fail "./run $program with no display: $out"
    [ ! -e "$work/calls" ] || fail "./run $program with no display built: $(cat "$work/calls")"
done
run nonsense
[ $status -eq 2 ] && grep -q "^usage: ./run" <<<"$out" || fail "./run nonsense: status $status: $out"

# A console program: its arguments passed on, only it built; an existing folder is not
# configured again (its options, ./test's or anyone's, stay as they are).
run checkers a 'b c'
grep -qx "checkers ran: a b c" <<<"$out" || fail "./run checkers: $out"
[ "$(cat "$work/calls")" = "--build $work/build --target checkers" ] || fail "./run checkers: $(cat "$work/calls")"

# A new folder: configured once, as ./test configures it, so that neither rebuilds the other's
# build; ./run then builds only its program in it, ./test everything.
folder=$work/new run checkers
lines=$(wc -l <"$work/calls")
configured=$(head -1 "$work/calls")
[ "$lines" -eq 2 ] && [ "$(tail -1 "$work/calls")" = "--build $work/new --target checkers" ] ||
    fail "./run checkers in a new folder: $(cat "$work/calls")"
[[ $configured == "-S $source_dir -B $work/new -G Ninja "* ]] || fail "./run configured: $configured"
options=${configured#"-S $source_dir -B $work/new -G Ninja "}
rm -f "$work/calls"
tested=$(cd "$source_dir" && QUORL_BUILD_DIR=$work/new ./test 2>&1) || fail "./test: $tested"
[ "$(head -1 "$work/calls")" = "$work/new $options" ] ||
    fail "./test configures with other options than ./run: $(head -1 "$work/calls") against $options"
grep -qx -- "--build $work/new" "$work/calls" || fail "./test does not build everything: $(cat "$work/calls")"
rm -rf "$work/fresh"
rm -f "$work/calls"
tested=$(cd "$source_dir" && QUORL_BUILD_DIR=$work/fresh ./test 2>&1) || fail "./test: $tested"
[ "$(head -1 "$work/calls")" = "-S $source_dir -B $work/fresh -G Ninja $options" ] ||
    fail "./test configures a new folder with other options than ./run: $(head -1 "$work/calls")"

[ $failures -eq 0 ] || exit 1
echo "run: all checks passed"
