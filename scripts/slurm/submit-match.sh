#!/usr/bin/env bash
# Submits a match between two engines to a Slurm cluster: a job array whose task K plays shard
# K of N (quorl-engine match --shard K/N), and a merge job that runs once every shard has ended
# well (--dependency=afterok) and puts the whole match together (quorl-engine match merge).
#
#   scripts/slurm/submit-match.sh --dir SHARED --shards N [--partition P] [--cores C]
#                                 [--binary PATH] [--name NAME] -- MATCH OPTIONS...
#
#   --dir SHARED    a folder every node sees; it receives the job scripts, the shards' games
#                   (shard-K.pdn), logs/, and at the end score.txt and games.pdn (a relative
#                   SHARED is under the folder this runs in; no control characters or
#                   backslashes)
#   --shards N      the number of shards (array tasks); at most the pairs of games
#   --partition P   the partition to run in (default: the cluster's default)
#   --cores C       cores a shard task gets (--cpus-per-task, default 1); without a
#                   --concurrency among the match options each task plays C/2 games at once
#                   (at least 1), room for two single-threaded engines a game
#   --binary PATH   quorl-engine as the nodes find it (default: quorl-engine on their PATH)
#   --name NAME     the jobs' name (default quorl-match; the merge job is NAME-merge)
#   MATCH OPTIONS   as for quorl-engine match: --engine, --engine, --games, --movetime,
#                   --openings, --concurrency (not --shard or --pgn, which this script sets)
#
# Prints the two job ids. A shard that fails leaves the merge job cancelled
# (--kill-on-invalid-dep); its log is in SHARED/logs/.
set -eu

usage() {
    [ -n "${1:-}" ] && echo "submit-match: $1" >&2
    echo "usage: submit-match.sh --dir SHARED --shards N [--partition P] [--cores C]" \
        "[--binary PATH] [--name NAME] -- MATCH OPTIONS..." >&2
    exit 2
}

source "$(dirname "$0")/common.sh"

dir= shards= partition= cores=1 binary=quorl-engine name=quorl-match
shard_options "$@"
match=(${rest[@]+"${rest[@]}"})

check_common
is_count "$shards" || usage "--shards needs a number from 1"
is_count "$cores" || usage "--cores needs a number from 1"
[ ${#match[@]} -gt 0 ] || usage "the match options are needed after --"
games= concurrency= openings=()
for ((i = 0; i < ${#match[@]}; i++)); do
    case ${match[i]} in
    --shard | --pgn) usage "${match[i]} is set by this script" ;;
    --games) games=${match[i + 1]:-} ;;
    --concurrency) concurrency=${match[i + 1]:-} ;;
    # The merge replays the games from the same openings; it runs in $dir, the shards here.
    --openings) openings=(--openings "${match[i + 1]:-}")
        [[ ${openings[1]} == /* ]] || openings[1]=$PWD/${openings[1]} ;;
    esac
done
is_count "$games" || usage "the match options need --games N"
pairs=$(((games + 1) / 2))
[ "$shards" -le "$pairs" ] || usage "--shards $shards: more than the $pairs pairs of games of --games $games"
[ -n "$concurrency" ] || match+=(--concurrency "$((cores / 2 > 0 ? cores / 2 : 1))")
check_programs

mkdir -p "$dir/logs"

# Task K of the array plays shard K; its games go to shard-K.pdn.
cat >"$dir/shard.sh" <<JOB
#!/usr/bin/env bash
set -eu
k=\$SLURM_ARRAY_TASK_ID
exec $(q "$binary" match "${match[@]}") --shard "\$k/$shards" --pgn $(q "$dir")/shard-\$k.pdn
JOB
# The merge: the whole match's report in score.txt, its games in game order in games.pdn.
cat >"$dir/merge.sh" <<JOB
#!/usr/bin/env bash
set -eu
cd $(q "$dir")
files=()
for ((k = 1; k <= $shards; k++)); do files+=("shard-\$k.pdn"); done
$(q "$binary") match merge "\${files[@]}" ${openings[@]+$(q "${openings[@]}")} --pgn games.pdn >score.txt.part
mv score.txt.part score.txt
cat score.txt
JOB
chmod +x "$dir/shard.sh" "$dir/merge.sh"
rm -f "$dir/score.txt"

submit_shards
echo "results: $dir/score.txt and $dir/games.pdn; logs in $dir/logs/"
