# Shared by the Slurm script tests, after tests/checks.sh. Sourced, not run.

# stand_in_sbatch [run]: puts first on PATH an sbatch that records its arguments in
# "$work/calls" and answers the job ids 101, 102 and so on. With "run" it also runs each job at
# once (an array task after task), honouring afterok, with its log named as Slurm names it, and
# notes in "$work/ended" how each job ended.
stand_in_sbatch() {
    mkdir -p "$work/bin"
    cat >"$work/bin/sbatch" <<'STUB'
#!/usr/bin/env bash
echo "$*" >>"$STUB_DIR/calls"
array= output= dependency= script=
while [ $# -gt 0 ]; do
    case $1 in
    --parsable | --kill-on-invalid-dep=yes) shift ;;
    --array) array=$2; shift 2 ;;
    --output) output=$2; shift 2 ;;
    --dependency) dependency=$2; shift 2 ;;
    --*) shift 2 ;;
    *) script=$1; shift ;;
    esac
done
# The log of task $1 as Slurm names it: %a the task and %% a percent sign, but with a backslash
# anywhere, the backslashes dropped and nothing replaced.
log() {
    local pattern=$output name=
    if [[ $pattern == *\\* ]]; then
        name=${pattern//\\/}
    else
        while [ -n "$pattern" ]; do
            case $pattern in
            %%*) name+=%; pattern=${pattern:2} ;;
            %a*) name+=$1; pattern=${pattern:2} ;;
            *) name+=${pattern:0:1}; pattern=${pattern:1} ;;
            esac
        done
    fi
    printf '%s' "$name"
}
id=$(($(cat "$STUB_DIR/last" 2>/dev/null || echo 100) + 1))
echo $id >"$STUB_DIR/last"
if [ "$STUB_RUNS" != run ]; then
    echo "$id;stub"
    exit 0
fi
for needed in ${dependency#afterok:}; do
    if ! grep -qx "$needed ok" "$STUB_DIR/ended" 2>/dev/null; then
        echo "$id cancelled" >>"$STUB_DIR/ended"
        echo "$id;stub"
        exit 0
    fi
done
status=ok
if [ -n "$array" ]; then
    for ((t = ${array%-*}; t <= ${array#*-}; t++)); do
        SLURM_ARRAY_TASK_ID=$t bash "$script" >"$(log $t)" 2>&1 || status=failed
    done
else
    bash "$script" >"$(log 0)" 2>&1 || status=failed
fi
echo "$id $status" >>"$STUB_DIR/ended"
echo "$id;stub"
STUB
    chmod +x "$work/bin/sbatch"
    export PATH="$work/bin:$PATH" STUB_DIR="$work" STUB_RUNS="${1:-}"
}

# check_three_shards NAME PRINTED: PRINTED tells of three shards submitted on partition p1 with 4
# cores a task under NAME: the shards as job 101, an array, and NAME-merge as job 102 after it.
check_three_shards() {
    local name=$1 printed=$2 calls expected
    grep -qx "shards: job 101 (array 1-3)" <<<"$printed" || fail "no shards job id in: $printed"
    grep -q "^merge: job 102 " <<<"$printed" || fail "no merge job id in: $printed"
    calls=$(cat "$work/calls")
    for expected in "--partition p1 --job-name $name --array 1-3 --cpus-per-task 4" \
        "--partition p1 --job-name $name-merge --dependency afterok:101"; do
        grep -qe "$expected" <<<"$calls" || fail "sbatch was not called with $expected: $calls"
    done
}

# check_refusals SCRIPT, with lines "MESSAGE|ARGUMENTS" on standard input: each call must end
# with status 2 and MESSAGE, and submit nothing (no "$work/calls" from the stand-in sbatch).
check_refusals() {
    local script=$1 message args out status
    while IFS='|' read -r message args; do
        rm -f "$work/calls"
        eval "set -- $args"
        out=$("$script" "$@" 2>&1)
        status=$?
        [ $status -eq 2 ] || fail "status $status for: $args"
        grep -qF -- "$message" <<<"$out" || fail "'$message' not in: $out"
        [ ! -e "$work/calls" ] || fail "something was submitted for: $args"
    done
}

# check_dir_refusals SCRIPT NAME [ARGUMENTS...], with lines "WHY|DIR" on standard input: each
# call of SCRIPT --dir DIR ARGUMENTS must end with status 2 and "NAME: --dir ... holds a WHY",
# make no folder and submit nothing.
check_dir_refusals() {
    local script=$1 name=$2 reason dir out status
    shift 2
    while IFS='|' read -r reason dir; do
        eval "dir=$dir"
        rm -f "$work/calls"
        out=$("$script" --dir "$dir" "$@" 2>&1)
        status=$?
        [ $status -eq 2 ] || fail "status $status for --dir $(printf '%q' "$dir")"
        grep -q "^$name: --dir .* holds a $reason" <<<"$out" || fail "--dir $(printf '%q' "$dir"): $out"
        [ ! -e "$dir" ] || fail "--dir $(printf '%q' "$dir") was made"
        [ ! -e "$work/calls" ] || fail "something was submitted for --dir $(printf '%q' "$dir")"
    done
}

# check_bad_dir_names SCRIPT NAME KEPT [ARGUMENTS...]: check_dir_refusals with the names Slurm
# cannot be given: control characters (KEPT, the folder a trailing newline would be cut to,
# first) and backslashes, which Slurm drops from the logs' names.
check_bad_dir_names() {
    local kept=$3
    check_dir_refusals "$1" "$2" "${@:4}" <<'NAMES'
control character|"$kept"$'\n'
control character|"$work/tab"$'\t'x
control character|"$work/cr"$'\r'
control character|$'\e[1mbold'
backslash|"$work/back\\slash"
backslash|'a\tb'
NAMES
}
