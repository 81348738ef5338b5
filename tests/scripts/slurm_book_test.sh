#!/usr/bin/env bash
# slurm_book_test.sh SOURCE_DIR QUORL_ENGINE: scripts/slurm/submit-book.sh against a stand-in
# sbatch that records its arguments and runs each job at once (an array task after task),
# honouring afterok. The merged book must be the file of one whole build; a failed shard must
# leave the merge unrun; bad options must be refused before anything is submitted.
set -u
source_dir=$1
engine=$2
submit=$source_dir/scripts/slurm/submit-book.sh
source "$(dirname "${BASH_SOURCE[0]}")/../checks.sh"
source "$(dirname "${BASH_SOURCE[0]}")/refusals.sh"

stand_in_sbatch run

build=(--plies 2 --depth 1 --moves 2)

# Three shards, merged: the book of one whole build, byte for byte.
"$engine" book build "$work/whole.book" "${build[@]}" --threads 2 >/dev/null 2>&1 ||
    fail "the whole build failed"
printed=$("$submit" --dir "$work/shared" --shards 3 --partition p1 --cores 4 --binary "$engine" \
    --name b -- "${build[@]}" 2>&1) || fail "submit-book failed: $printed"
check_three_shards b "$printed"
cmp -s "$work/whole.book" "$work/shared/quorl.book" ||
    fail "the merged book differs from the whole build's: $(cat "$work/shared/logs/merge.out" 2>&1)"
grep -q -- "--threads 4 --shard" "$work/shared/shard.sh" || fail "4 cores do not give 4 threads"

# Openings given relative to the folder the script runs in.
mkdir "$work/op"
printf 'B:W21-32:B1-12 11-15\n' >"$work/op/openings.txt"
printed=$(cd "$work/op" && "$submit" --dir shared --shards 2 --binary "$engine" -- \
    --plies 1 --depth 1 --openings openings.txt 2>&1) || fail "submit-book with --openings failed: $printed"
[ -s "$work/op/shared/quorl.book" ] ||
    fail "no book from --openings: $(cat "$work/op/shared/logs/"* 2>&1)"

# A shard that fails: the merge never runs.
rm -f "$work/calls" "$work/ended" "$work/last"
"$submit" --dir "$work/failed" --shards 2 --binary "$engine" -- --depth 0 >/dev/null 2>&1 ||
    fail "submit-book failed"
grep -q "bad value for --depth" "$work/failed/logs/shard-1.out" || fail "no reason in the shard's log"
grep -qx "102 cancelled" "$work/ended" || fail "the merge ran after a failed shard"
[ ! -e "$work/failed/quorl.book" ] || fail "a book from a failed shard"

# A folder name with a control character or a backslash is refused, none is made.
check_bad_dir_names "$submit" submit-book "$work/nl" --shards 1 --binary "$engine"

# Bad options: a clear line and status 2, nothing submitted.
check_refusals "$submit" <<CASES
--dir is needed|--shards 2
--shards needs a number|--dir d --shards 0
--cores needs a number|--dir d --shards 1 --cores x
--shard is set by this script|--dir d --shards 1 -- --shard 1/2
--threads is set by this script|--dir d --shards 1 -- --threads 2
unknown option --bogus|--bogus 1
no such program|--dir d --shards 1 --binary /nonexistent/quorl-engine
--name $'m\\n' holds a control character|--dir d --shards 1 --name $'m\\n'
CASES

[ $failures -eq 0 ] || exit 1
echo "submit-book: all checks passed"
