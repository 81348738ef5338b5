# Shared by the submission scripts. Sourced, not run.

# A count from 1, without leading zeros, of at most seven digits.
is_count() {
    case $1 in '' | *[!0-9]* | 0*) return 1 ;; esac
    [ "${#1}" -le 7 ]
}

# The words quoted for a shell, blank-separated.
q() {
    local words
    words=$(printf '%q ' "$@")
    printf '%s' "${words% }"
}
