# Shared by the Slurm script tests, after tests/checks.sh. Sourced, not run.

# check_refusals SCRIPT, with lines "MESSAGE|ARGUMENTS" on standard input: each call must end
# with status 2 and MESSAGE, and submit nothing (no "$work/calls" from the stand-in sbatch).
check_refusals() {
    local script=$1 message args out status
    while IFS='|' read -r message args; do
        rm -f "$work/calls"
        eval "set -- $args"
        out=$("$script" "$@" 2>&1)
        status=$?
        [ $status -eq 2 ] || fail "status $status for: $args"
        grep -qF -- "$message" <<<"$out" || fail "'$message' not in: $out"
        [ ! -e "$work/calls" ] || fail "something was submitted for: $args"
    done
}

# check_dir_refusals SCRIPT NAME [ARGUMENTS...], with lines "WHY|DIR" on standard input: each
# call of SCRIPT --dir DIR ARGUMENTS must end with status 2 and "NAME: --dir ... holds a WHY",
# make no folder and submit nothing.
check_dir_refusals() {
    local script=$1 name=$2 reason dir out status
    shift 2
    while IFS='|' read -r reason dir; do
        eval "dir=$dir"
        rm -f "$work/calls"
        out=$("$script" --dir "$dir" "$@" 2>&1)
        status=$?
        [ $status -eq 2 ] || fail "status $status for --dir $(printf '%q' "$dir")"
        grep -q "^$name: --dir .* holds a $reason" <<<"$out" || fail "--dir $(printf '%q' "$dir"): $out"
        [ ! -e "$dir" ] || fail "--dir $(printf '%q' "$dir") was made"
        [ ! -e "$work/calls" ] || fail "something was submitted for --dir $(printf '%q' "$dir")"
    done
}
