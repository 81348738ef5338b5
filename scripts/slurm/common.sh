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

# Refuses (usage, status 2) a value that holds a control character: a newline or a tab in a name
# is cut or split by the tools it passes through, and a folder's name could become another's.
plain() {
    case $2 in
    *[[:cntrl:]]*) usage "$1 $(printf '%q' "$2") holds a control character (a newline, a tab...): give a name without one" ;;
    esac
}

# The folder given in $dir, absolute: a relative one is put under the folder this runs in, and
# nothing else of the name is touched (cd and pwd would drop a trailing newline and follow
# links). Refused when it holds a control character, or a backslash: Slurm drops a backslash
# from a log's name and then expands no %a, so the logs would go to another folder, all tasks'
# to one file.
absolute_dir() {
    case $dir in /*) ;; *) dir=$PWD/$dir ;; esac
    plain --dir "$dir"
    case $dir in
    *\\*) usage "--dir $(printf '%q' "$dir") holds a backslash, which Slurm drops from the logs' names: give a name without one" ;;
    esac
}

# A path as the start of a Slurm log's name, where % begins a pattern (%a, %j...): each doubled.
slurm_pattern() {
    printf '%s' "${1//%/%%}"
}
