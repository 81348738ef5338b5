# Shared by the submission scripts. Sourced, not run.

# Takes the value $2 of an option every submission has (--dir, --partition, --cores, --binary,
# --name) for option $1; fails for another option.
common_option() {
    case $1 in
    --dir) dir=$2 ;;
    --partition) partition=$2 ;;
    --cores) cores=$2 ;;
    --binary) binary=$2 ;;
    --name) name=$2 ;;
    *) return 1 ;;
    esac
}

# The options of a sharded submission: the common ones and --shards, up to a --; the words after
# it are left in the array rest.
shard_options() {
    while [ $# -gt 0 ]; do
        case $1 in
        --dir | --shards | --partition | --cores | --binary | --name)
            [ $# -ge 2 ] || usage "$1 needs a value"
            case $1 in
            --shards) shards=$2 ;;
            *) common_option "$1" "$2" ;;
            esac
            shift 2
            ;;
        --) shift; break ;;
        *) usage "unknown option $1" ;;
        esac
    done
    rest=("$@")
}

# The checks of the common options' values made before a submission's own ones.
check_common() {
    [ -n "$dir" ] || usage "--dir is needed"
    absolute_dir
    plain --partition "$partition"
    plain --binary "$binary"
    plain --name "$name"
}

# The programs a submission runs here: quorl-engine (--binary) and sbatch.
check_programs() {
    command -v "$binary" >/dev/null || usage "$binary: no such program here (--binary)"
    command -v sbatch >/dev/null || usage "sbatch not found: run this on a host of the cluster"
}

# Submits $dir/shard.sh as an array of $shards tasks and $dir/merge.sh to run once they have all
# ended well; prints the two job ids.
submit_shards() {
    local where logs array merge
    where=()
    [ -n "$partition" ] && where=(--partition "$partition")
    logs=$(slurm_pattern "$dir")/logs
    # --parsable prints "ID" or "ID;CLUSTER".
    array=$(sbatch --parsable "${where[@]}" --job-name "$name" --array "1-$shards" \
        --cpus-per-task "$cores" --output "$logs/shard-%a.out" "$dir/shard.sh")
    array=${array%%;*}
    merge=$(sbatch --parsable "${where[@]}" --job-name "$name-merge" \
        --dependency "afterok:$array" --kill-on-invalid-dep=yes --cpus-per-task 1 \
        --output "$logs/merge.out" "$dir/merge.sh")
    merge=${merge%%;*}
    echo "shards: job $array (array 1-$shards)"
    echo "merge: job $merge (once every shard has ended well)"
}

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
