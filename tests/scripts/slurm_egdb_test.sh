#!/usr/bin/env bash
# slurm_egdb_test.sh SOURCE_DIR QUORL_ENGINE: scripts/slurm/submit-egdb.sh against a stand-in
# sbatch that records its arguments and runs nothing. Each level of the plan must be one array
# (or several, past --max-array) waiting on every array of the level before, each task's unit
# listed; built units left out; bad options refused before anything is submitted.
set -u
source_dir=$1
engine=$2
submit=$source_dir/scripts/slurm/submit-egdb.sh
source "$(dirname "${BASH_SOURCE[0]}")/../checks.sh"
source "$(dirname "${BASH_SOURCE[0]}")/refusals.sh"

stand_in_sbatch

plan=$("$engine" egdb plan "$work/none" --pieces 2)
units=$(grep -c '^  db' <<<"$plan")
levels=$(grep -c '^level ' <<<"$plan")

# One array a level, each after the one before; the lists hold every unit once.
printed=$("$submit" --dir "$work/s" --pieces 2 --partition p1 --cores 3 --binary "$engine" \
    --name e 2>&1) || fail "submit-egdb failed: $printed"
[ "$(grep -c '^level ' <<<"$printed")" -eq "$levels" ] || fail "not one array a level: $printed"
grep -qx "level 1: job 101 (array 1-2, units 1-2 of 2)" <<<"$printed" || fail "level 1: $printed"
grep -q "^last: job $((100 + levels)) " <<<"$printed" || fail "no last job: $printed"
calls=$(cat "$work/calls")
grep -q -- "^--parsable --partition p1 --job-name e-1 --array 1-2 --cpus-per-task 3 " <<<"$calls" ||
    fail "level 1 submitted as: $(head -1 <<<"$calls")"
grep -q -- "--dependency afterok:101 --kill-on-invalid-dep=yes --job-name e-2 " <<<"$calls" ||
    fail "level 2 does not wait for level 1: $calls"
listed=$(cat "$work"/s/jobs/level-*.txt | sort)
[ "$listed" = "$(grep '^  db' <<<"$plan" | awk '{ print $1 }' | sort)" ] || fail "the lists are not the plan's units"
[ "$(wc -l <<<"$listed")" -eq "$units" ] || fail "not $units units listed"
grep -q -- "--slice \"\$unit\" --threads 3" "$work/s/jobs/slice.sh" || fail "3 cores are not 3 threads"
# A task runs the unit on its line of the level's list.
task=$(SLURM_ARRAY_TASK_ID=2 bash "$work/s/jobs/slice.sh" "$work/s/jobs/level-1.txt" 0 2>&1) ||
    fail "task 2 of level 1 failed: $task"
grep -q "^egdb slice $(sed -n 2p "$work/s/jobs/level-1.txt") in .*: built" <<<"$task" || fail "task 2 of level 1: $task"
task=$(SLURM_ARRAY_TASK_ID=3 bash "$work/s/jobs/slice.sh" "$work/s/jobs/level-1.txt" 0 2>&1) &&
    fail "task 3 of a level of 2 ran: $task"

# --memory bounds the builder of each task, which asks Slurm for a little more than that.
rm -f "$work/calls" "$work/last"
printed=$("$submit" --dir "$work/m" --pieces 2 --memory 2.5 --binary "$engine" 2>&1) ||
    fail "submit-egdb --memory failed: $printed"
grep -q -- "^--parsable --mem 2950M --job-name quorl-egdb-1 " "$work/calls" ||
    fail "--memory 2.5 submitted as: $(head -1 "$work/calls")"
grep -q -- "--slice \"\$unit\" --threads 1 --memory 2.5$" "$work/m/jobs/slice.sh" ||
    fail "--memory 2.5 is not the builder's: $(tail -1 "$work/m/jobs/slice.sh")"
task=$(SLURM_ARRAY_TASK_ID=1 bash "$work/m/jobs/slice.sh" "$work/m/jobs/level-1.txt" 0 2>&1) ||
    fail "a task with --memory failed: $task"

# Past --max-array a level is split; the next waits for all its parts. Built units are left out.
rm -f "$work/calls" "$work/last"
printed=$("$submit" --dir "$work/s" --pieces 2 --max-array 2 --binary "$engine" 2>&1) ||
    fail "submit-egdb failed: $printed"
grep -q "^level 1: job 101 (array 1-1, units 1-1 of 1)" <<<"$printed" || fail "a built unit submitted: $printed"
big=$(grep '^level [0-9]*: [3-9] units' <<<"$plan" | head -1 | awk '{ sub(":", "", $2); print $2 }')
parts=$(grep -c "^level $big: job" <<<"$printed")
[ "$parts" -ge 2 ] || fail "level $big not split: $printed"
next=$(grep -A1 "^--.*--job-name quorl-egdb-$big " "$work/calls" | tail -1)
ids=$(grep "^level $big: job" <<<"$printed" | awk '{ printf ":%s", $4 }')
grep -q -- "--dependency afterok$ids " <<<"$next" || fail "level $((big + 1)) does not wait for all of $ids: $next"

# The folder given is the one used, whatever its name; a relative one is under the folder the
# script runs in. Each is submitted from a folder of its own, which must then hold that name
# alone; the lists, the task script and the logs are in the shared folder, and a task builds
# its unit into it.
names=(' two  spaces ' "quote's \"both\"" '100%a %% %j' 'sub/dir/' '-dash' '*')
for ((i = 0; i < ${#names[@]}; i++)); do
    name=${names[i]} from=$work/from-$i
    mkdir "$from"
    rm -f "$work/calls" "$work/last"
    printed=$(cd "$from" && "$submit" --dir "$name" --pieces 2 --binary "$engine" 2>&1) ||
        fail "--dir $(printf '%q' "$name") failed: $printed"
    shared=$from/$name
    [ "$(cat "$shared"/jobs/level-*.txt 2>/dev/null | wc -l)" -eq "$units" ] ||
        fail "--dir $(printf '%q' "$name"): not $units units listed in it"
    logs=${shared//%/%%}/logs
    grep -qF -- "--output $logs/level-1-0-%a.out $shared/jobs/slice.sh $shared/jobs/level-1.txt 0" \
        "$work/calls" 2>/dev/null || fail "--dir $(printf '%q' "$name"): level 1 submitted as $(head -1 "$work/calls")"
    task=$(SLURM_ARRAY_TASK_ID=1 bash "$shared/jobs/slice.sh" "$shared/jobs/level-1.txt" 0 2>&1) ||
        fail "--dir $(printf '%q' "$name"): the task failed: $task"
    unit=$(head -1 "$shared/jobs/level-1.txt")
    [ -n "$unit" ] && [ -s "$shared/egdb/$unit.wld" ] || fail "--dir $(printf '%q' "$name"): $unit not built in it: $task"
    made=$(find "$from" -mindepth 1 -maxdepth 1 -printf '%f\n')
    [ "$made" = "${name%%/*}" ] || fail "--dir $(printf '%q' "$name") made $(printf '%q ' "$made")"
done

# A name with a control character is refused before anything is written: the folder that a
# trailing newline would have been cut to stays as it was, and none is made. So is a name with a
# backslash, which Slurm drops from the logs' names (they would go to another folder).
before=$(ls -lR --time-style=full-iso "$work/s")
check_bad_dir_names "$submit" submit-egdb "$work/s" --pieces 2 --binary "$engine"
[ "$(ls -lR --time-style=full-iso "$work/s")" = "$before" ] || fail "a folder beside the one given was changed"

# Bad options: a clear line and status 2, nothing submitted.
check_refusals "$submit" <<CASES
--dir is needed|--pieces 2
--pieces needs a number|--dir d
--pieces needs a number|--dir d --pieces x
--cores needs a number|--dir d --pieces 2 --cores 0
--max-array needs a number|--dir d --pieces 2 --max-array -1
--memory needs gigabytes from 0.01 to 65536|--dir d --pieces 2 --memory x
--memory needs gigabytes from 0.01 to 65536|--dir d --pieces 2 --memory 0
unknown option --bogus|--bogus 1
--dir needs a value|--dir
no such program|--dir d --pieces 2 --binary /nonexistent/quorl-engine
--name $'e\\n' holds a control character|--dir d --pieces 2 --name $'e\\n'
--partition $'p\\tq' holds a control character|--dir d --pieces 2 --partition $'p\\tq'
--binary $'q\\n' holds a control character|--dir d --pieces 2 --binary $'q\\n'
CASES
# A number of pieces the builder does not take: its own line, nothing submitted.
rm -f "$work/calls"
out=$("$submit" --dir "$work/s" --pieces 9 --binary "$engine" 2>&1) && fail "9 pieces submitted"
grep -q -- "--pieces needs a number from 2 to" <<<"$out" || fail "9 pieces: $out"
[ ! -e "$work/calls" ] || fail "something was submitted for 9 pieces"
# A plan whose units do not all land on a level's list: refused, not "nothing to build".
cat >"$work/bin/odd-engine" <<'PLAN'
#!/usr/bin/env bash
printf 'egdb plan 2 pieces in %s: 1 slice in 1 unit on 1 level, 32 positions\n  db0001--- 32 positions\n' "$3"
PLAN
chmod +x "$work/bin/odd-engine"
rm -f "$work/calls"
out=$("$submit" --dir "$work/odd" --pieces 2 --binary "$work/bin/odd-engine" 2>&1) && fail "an unread plan passed: $out"
grep -q "0 of the plan's 1 units to build are on a level's list" <<<"$out" || fail "an unread plan: $out"
[ ! -e "$work/calls" ] || fail "something was submitted for an unread plan"

[ $failures -eq 0 ] || exit 1
echo "submit-egdb: all checks passed"
