# Sourced by the shell tests: a scratch folder $work, removed when the test ends, and fail(),
# which reports a check that failed and counts it in $failures.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
