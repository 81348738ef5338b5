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
