#!/usr/bin/env bash
# Submits a build of the endgame databases to a Slurm cluster: one job array for each level of
# the build's plan (quorl-engine egdb plan), each task building one unit of it (quorl-engine egdb
# build --slice), each level's arrays waiting for the level before to end well
# (--dependency=afterok).
#
#   scripts/slurm/submit-egdb.sh --dir SHARED --pieces N [--partition P] [--cores C]
#                                [--memory GB] [--binary PATH] [--name NAME] [--max-array M]
#
#   --dir SHARED    a folder every node sees; the databases go to SHARED/egdb, the job script
#                   and each level's list of units to SHARED/jobs, the logs to SHARED/logs (a
#                   relative SHARED is under the folder this runs in; no control characters or
#                   backslashes)
#   --pieces N      databases of up to N pieces
#   --partition P   the partition to run in (default: the cluster's default)
#   --cores C       cores a task gets (--cpus-per-task, and the builder's --threads; default 1)
#   --memory GB     memory the builder of a task may hold (its --memory); the task asks Slurm
#                   for a tenth more and 200 MB for the program itself (--mem). Default: the
#                   cluster's default, and the builder takes three quarters of the node's
#   --binary PATH   quorl-engine as the nodes find it (default: quorl-engine on their PATH); it
#                   must run here too, to make the plan
#   --name NAME     the jobs' name (default quorl-egdb; each array is NAME-L for level L)
#   --max-array M   most tasks in one array (default 1000, under Slurm's usual MaxArraySize);
#                   a larger level is submitted as several arrays
#
# Prints the job ids, one line a level. Units already built in SHARED/egdb are left out, so
# submitting again after a failure builds only what is missing. A task that fails leaves the
# later levels cancelled (--kill-on-invalid-dep); its log is in SHARED/logs/.
set -eu

usage() {
    [ -n "${1:-}" ] && echo "submit-egdb: $1" >&2
    echo "usage: submit-egdb.sh --dir SHARED --pieces N [--partition P] [--cores C]" \
        "[--memory GB] [--binary PATH] [--name NAME] [--max-array M]" >&2
    exit 2
}

source "$(dirname "$0")/common.sh"

dir= pieces= partition= cores=1 memory= binary=quorl-engine name=quorl-egdb max_array=1000
while [ $# -gt 0 ]; do
    case $1 in
    --dir | --pieces | --partition | --cores | --memory | --binary | --name | --max-array)
        [ $# -ge 2 ] || usage "$1 needs a value"
        case $1 in
        --pieces) pieces=$2 ;;
        --max-array) max_array=$2 ;;
        --memory) memory=$2 ;;
        *) common_option "$1" "$2" ;;
        esac
        shift 2
        ;;
    *) usage "unknown option $1" ;;
    esac
done

check_common
is_count "$pieces" || usage "--pieces needs a number"
is_count "$cores" || usage "--cores needs a number from 1"
is_count "$max_array" || usage "--max-array needs a number from 1"
if [ -n "$memory" ]; then
    [[ $memory =~ ^[0-9]+(\.[0-9]+)?$ ]] && awk -v g="$memory" 'BEGIN { exit !(g >= 0.01 && g <= 65536) }' ||
        usage "--memory needs gigabytes from 0.01 to 65536"
fi
check_programs

mkdir -p "$dir/egdb" "$dir/jobs" "$dir/logs"
db=$dir/egdb
# The plan: "level L: ..." heads, then a line a unit, "  NAME ..., built" once it is on file.
plan=$("$binary" egdb plan "$db" --pieces "$pieces") || exit 1
rm -f "$dir"/jobs/level-*.txt
# The folder reaches awk through the environment: -v would read its backslashes as escapes.
printf '%s\n' "$plan" | jobs=$dir/jobs awk '
    /^level / { level = $2; sub(":", "", level) }
    /^  db/ && !/, built$/ { print $1 > (ENVIRON["jobs"] "/level-" level ".txt") }'
levels=$(printf '%s\n' "$plan" | awk '/^level / { n = $2 } END { sub(":", "", n); print n + 0 }')
# Every unit still to build must be on a level's list, or it would be left out, and with all
# left out the build said complete.
todo=$(printf '%s\n' "$plan" | awk '/^  db/ && !/, built$/ { n++ } END { print n + 0 }')
listed=0
for ((level = 1; level <= levels; level++)); do
    list=$dir/jobs/level-$level.txt
    if [ -f "$list" ]; then listed=$((listed + $(wc -l <"$list"))); fi
done
if [ "$listed" -ne "$todo" ]; then
    echo "submit-egdb: $listed of the plan's $todo units to build are on a level's list in $dir/jobs; nothing submitted" >&2
    exit 1
fi

# Task K of a level's array builds the unit on line OFFSET + K of the level's list.
cat >"$dir/jobs/slice.sh" <<JOB
#!/usr/bin/env bash
set -eu
list=\$1 offset=\$2
unit=\$(sed -n "\$((offset + SLURM_ARRAY_TASK_ID))p" "\$list")
[ -n "\$unit" ] || { echo "no unit \$SLURM_ARRAY_TASK_ID in \$list" >&2; exit 1; }
exec $(q "$binary") egdb build $(q "$db") --slice "\$unit" --threads $cores${memory:+ --memory $memory}
JOB
chmod +x "$dir/jobs/slice.sh"

where=()
[ -n "$partition" ] && where=(--partition "$partition")
[ -n "$memory" ] && where+=(--mem "$(awk -v g="$memory" 'BEGIN { m = g * 1100 + 200; printf "%d", m == int(m) ? m : int(m) + 1 }')M")
logs=$(slurm_pattern "$dir")/logs
after=
submitted=0
for ((level = 1; level <= levels; level++)); do
    list=$dir/jobs/level-$level.txt
    [ -f "$list" ] || continue
    units=$(wc -l <"$list")
    ids=
    for ((offset = 0; offset < units; offset += max_array)); do
        count=$((units - offset < max_array ? units - offset : max_array))
        wait=()
        [ -n "$after" ] && wait=(--dependency "afterok$after" --kill-on-invalid-dep=yes)
        id=$(sbatch --parsable "${where[@]}" "${wait[@]}" --job-name "$name-$level" \
            --array "1-$count" --cpus-per-task "$cores" \
            --output "$logs/level-$level-$offset-%a.out" "$dir/jobs/slice.sh" "$list" "$offset")
        id=${id%%;*}
        ids="$ids:$id"
        echo "level $level: job $id (array 1-$count, units $((offset + 1))-$((offset + count)) of $units)"
    done
    after=$ids
    submitted=$((submitted + 1))
done
if [ "$submitted" -eq 0 ]; then
    echo "nothing to build: every unit of up to $pieces pieces is in $db"
else
    echo "last: job${after//:/ } (once it has ended well the databases are complete)"
    echo "databases: $db; logs in $dir/logs/"
fi
