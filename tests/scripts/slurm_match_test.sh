#!/usr/bin/env bash
# slurm_match_test.sh SOURCE_DIR QUORL_ENGINE STANDIN: scripts/slurm/submit-match.sh against a
# stand-in sbatch that records its arguments and runs each job at once (an array task after
# task), honouring afterok, with its log named as Slurm names it. The merged
# match must be one run of the whole list; a failed shard must leave the merge unrun; bad
# options must be refused before anything is submitted; the folder given, whatever its name,
# must be the one used.
set -u
source_dir=$1
engine=$2
standin=$3
submit=$source_dir/scripts/slurm/submit-match.sh
source "$(dirname "${BASH_SOURCE[0]}")/../checks.sh"
source "$(dirname "${BASH_SOURCE[0]}")/refusals.sh"

stand_in_sbatch run

match=(--engine "$standin" --engine "$standin first" --games 10 --movetime 10)

# Three shards, merged: the score and the games of one run of the whole list.
"$engine" match "${match[@]}" --pgn "$work/whole.pdn" >"$work/whole.txt" || fail "the whole run failed"
printed=$("$submit" --dir "$work/shared" --shards 3 --partition p1 --cores 4 --binary "$engine" \
    --name m -- "${match[@]}" 2>&1) || fail "submit-match failed: $printed"
check_three_shards m "$printed"
cmp -s "$work/whole.txt" "$work/shared/score.txt" ||
    fail "merged score differs: $(cat "$work/shared/score.txt" 2>&1) against $(cat "$work/whole.txt")"
cmp -s <(grep -v '^\[Date ' "$work/whole.pdn") <(grep -v '^\[Date ' "$work/shared/games.pdn" 2>&1) ||
    fail "merged games differ from the whole run's"
grep -q -- "--concurrency 2 --shard" "$work/shared/shard.sh" || fail "4 cores do not give 2 games at once"

# Openings given relative to the folder the script runs in: the merge, which runs in the shared
# folder, replays the games from the same file.
mkdir "$work/op"
printf 'B:W18:B15\nB:WK29:BK4\n' >"$work/op/openings.txt"
printed=$(cd "$work/op" && "$submit" --dir shared --shards 2 --binary "$engine" -- \
    --engine "$standin" --engine "$standin first" --games 4 --movetime 10 --openings openings.txt 2>&1) ||
    fail "submit-match with --openings failed: $printed"
grep -q '^score 1-2-1 ' "$work/op/shared/score.txt" 2>/dev/null ||
    fail "no score from --openings: $(cat "$work/op/shared/logs/merge.out" 2>&1)"

# A shard that fails: the merge never runs.
rm -f "$work/calls" "$work/ended" "$work/last"
"$submit" --dir "$work/failed" --shards 2 --binary "$engine" -- --engine /nonexistent/engine \
    --engine "$standin" --games 4 --movetime 10 >/dev/null 2>&1 || fail "submit-match failed"
grep -q "cannot start /nonexistent/engine" "$work/failed/logs/shard-1.out" || fail "no reason in the shard's log"
grep -qx "102 cancelled" "$work/ended" || fail "the merge ran after a failed shard"
[ ! -e "$work/failed/score.txt" ] || fail "a score from a failed shard"

# The folder given is the one used, whatever its name; a relative one is under the folder the
# script runs in. Each match of one shard is submitted from a folder of its own, which must then
# hold that name alone, and the shared folder every file.
small=(--engine "$standin" --engine "$standin first" --games 2 --movetime 10)
names=(' two  spaces ' "quote's \"both\"" '100%a %% %j' 'sub/dir/' '-dash' '*')
for ((i = 0; i < ${#names[@]}; i++)); do
    name=${names[i]} from=$work/from-$i
    mkdir "$from"
    printed=$(cd "$from" && "$submit" --dir "$name" --shards 1 --binary "$engine" -- "${small[@]}" 2>&1) ||
        fail "--dir $(printf '%q' "$name") failed: $printed"
    for file in shard.sh merge.sh shard-1.pdn logs/shard-1.out logs/merge.out games.pdn; do
        [ -s "$from/$name/$file" ] || fail "--dir $(printf '%q' "$name"): no $file in it"
    done
    grep -q '^score 1-0-1 ' "$from/$name/score.txt" 2>/dev/null || fail "--dir $(printf '%q' "$name"): no score"
    made=$(find "$from" -mindepth 1 -maxdepth 1 -printf '%f\n')
    [ "$made" = "${name%%/*}" ] || fail "--dir $(printf '%q' "$name") made $(printf '%q ' "$made")"
done

# A name with a control character is refused before anything is written: the folder that a
# trailing newline would have been cut to stays as it was, and none is made. So is a name with a
# backslash, which Slurm drops from the logs' names (they would go to another folder).
mkdir "$work/kept"
echo "mine" >"$work/kept/score.txt"
before=$(ls -lR --time-style=full-iso "$work/kept")
check_bad_dir_names "$submit" submit-match "$work/kept" --shards 1 --binary "$engine" -- "${small[@]}"
[ "$(ls -lR --time-style=full-iso "$work/kept")" = "$before" ] || fail "a folder beside the one given was changed"

# Bad options: a clear line and status 2, nothing submitted.
check_refusals "$submit" <<CASES
--dir is needed|--shards 2 -- --games 4
--shards needs a number|--dir d --shards 0 -- --games 4
--cores needs a number|--dir d --shards 1 --cores x -- --games 4
more than the 5 pairs of games|--dir d --shards 6 -- --games 10
--pgn is set by this script|--dir d --shards 1 -- --games 4 --pgn x.pdn
--shard is set by this script|--dir d --shards 1 -- --games 4 --shard 1/2
the match options need --games|--dir d --shards 1 -- --movetime 4
the match options are needed|--dir d --shards 1
unknown option --bogus|--bogus 1
no such program|--dir d --shards 1 --binary /nonexistent/quorl-engine -- --games 4
--name $'m\\n' holds a control character|--dir d --shards 1 --name $'m\\n' -- --games 4
--partition $'p\\tq' holds a control character|--dir d --shards 1 --partition $'p\\tq' -- --games 4
--binary $'q\\n' holds a control character|--dir d --shards 1 --binary $'q\\n' -- --games 4
CASES

[ $failures -eq 0 ] || exit 1
echo "submit-match: all checks passed"
