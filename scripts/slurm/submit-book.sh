#!/usr/bin/env bash
# Submits the build of the opening book to a Slurm cluster: a job array whose task K builds
# shard K of N (quorl-engine book build --shard K/N), and a merge job that runs once every shard
# has ended well (--dependency=afterok) and puts the book together (quorl-engine book merge).
#
#   scripts/slurm/submit-book.sh --dir SHARED --shards N [--partition P] [--cores C]
#                                [--binary PATH] [--name NAME] [-- BUILD OPTIONS...]
#
#   --dir SHARED    a folder every node sees; it receives the job scripts, the shards' books
#                   (shard-K.book), logs/, and at the end quorl.book (a relative SHARED is
#                   under the folder this runs in; no control characters or backslashes)
#   --shards N      the number of shards (array tasks)
#   --partition P   the partition to run in (default: the cluster's default)
#   --cores C       cores a shard task gets (--cpus-per-task, default 1), its build's threads
#   --binary PATH   quorl-engine as the nodes find it (default: quorl-engine on their PATH)
#   --name NAME     the jobs' name (default quorl-book; the merge job is NAME-merge)
#   BUILD OPTIONS   as for quorl-engine book build: --plies, --depth or --movetime, --margin,
#                   --moves, --openings (not --shard or --threads, which this script sets)
#
# Prints the two job ids. A shard that fails leaves the merge job cancelled
# (--kill-on-invalid-dep); its log is in SHARED/logs/.
set -eu

usage() {
    [ -n "${1:-}" ] && echo "submit-book: $1" >&2
    echo "usage: submit-book.sh --dir SHARED --shards N [--partition P] [--cores C]" \
        "[--binary PATH] [--name NAME] [-- BUILD OPTIONS...]" >&2
    exit 2
}

source "$(dirname "$0")/common.sh"

dir= shards= partition= cores=1 binary=quorl-engine name=quorl-book
shard_options "$@"
build=(${rest[@]+"${rest[@]}"})

check_common
is_count "$shards" || usage "--shards needs a number from 1"
is_count "$cores" || usage "--cores needs a number from 1"
for ((i = 0; i < ${#build[@]}; i++)); do
    case ${build[i]} in
    --shard | --threads) usage "${build[i]} is set by this script" ;;
    # The shards run in the folder this runs in, so a relative file stays the one meant.
    --openings) [[ ${build[i + 1]:-} == /* ]] || build[i + 1]=$PWD/${build[i + 1]:-} ;;
    esac
done
check_programs

mkdir -p "$dir/logs"

# Task K of the array builds shard K into shard-K.book.
cat >"$dir/shard.sh" <<JOB
#!/usr/bin/env bash
set -eu
k=\$SLURM_ARRAY_TASK_ID
exec $(q "$binary") book build $(q "$dir")/shard-\$k.book ${build[@]+$(q "${build[@]}")} --threads $cores --shard "\$k/$shards"
JOB
# The merge: the whole book in quorl.book, written only once every shard is in it.
cat >"$dir/merge.sh" <<JOB
#!/usr/bin/env bash
set -eu
cd $(q "$dir")
files=()
for ((k = 1; k <= $shards; k++)); do files+=("shard-\$k.book"); done
exec $(q "$binary") book merge quorl.book "\${files[@]}"
JOB
chmod +x "$dir/shard.sh" "$dir/merge.sh"
rm -f "$dir/quorl.book"

submit_shards
echo "results: $dir/quorl.book; logs in $dir/logs/"
