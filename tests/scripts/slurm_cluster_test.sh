#!/usr/bin/env bash
# slurm_cluster_test.sh SOURCE_DIR QUORL_ENGINE STANDIN: a one-node Slurm cluster on this
# machine (munged, slurmctld and slurmd on loopback, ports and folders of this run's own), the
# database script for four pieces and the match script for four shards submitted to it. The
# databases must be those of one build run here directly, byte for byte, and the merged score the
# sum of the shards' own. Every daemon started is stopped by its pid. Exits 77 (skipped) where
# the daemons cannot be started: not root, or Slurm and munge not installed.
set -u
source_dir=$1
engine=$2
standin=$3
skip() {
    echo "SKIPPED: $*"
    exit 77
}
[ "$(id -u)" -eq 0 ] || skip "a Slurm cluster needs root to start its daemons"
for program in munged slurmctld slurmd sbatch squeue sinfo; do
    command -v "$program" >/dev/null || skip "$program is not installed (packages slurm-wlm, munge)"
done

work=$(mktemp -d /tmp/quorl-cluster.XXXXXX)
chmod 755 "$work"
pids=()
stop_daemons() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
    pids=()
}
finish() {
    stop_daemons
    if [ "${keep:-0}" -eq 1 ]; then echo "logs kept in $work"; else rm -rf "$work"; fi
}
trap finish EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
    keep=1
}
elapsed() { echo $(($(date +%s%N) / 1000000 - $1)); }
now() { echo $(($(date +%s%N) / 1000000)); }

mkdir -p "$work/state" "$work/spool" "$work/munge"
chmod 700 "$work/munge"
head -c 1024 /dev/urandom >"$work/munge/munge.key"
chmod 400 "$work/munge/munge.key"
cluster=q$(basename "$work" | tr -dc 'a-zA-Z0-9' | tr 'A-Z' 'a-z' | tail -c 8)
export SLURM_CONF=$work/slurm.conf

# A TCP port below the range the system hands out for outgoing connections that no socket here
# holds. Another run may take it at the same moment: the daemons' start is then tried again.
ephemeral=$(awk '{ print $1 }' /proc/sys/net/ipv4/ip_local_port_range 2>/dev/null)
ephemeral=${ephemeral:-32768}
free_port() {
    local port used
    used=$(cat /proc/net/tcp /proc/net/tcp6 2>/dev/null | awk 'NR > 1 { split($2, a, ":"); print a[2] }')
    while :; do
        port=$((10000 + (RANDOM * 32768 + RANDOM) % (ephemeral - 10000)))
        [ "$port" != "${1:-}" ] || continue
        grep -qix "$(printf '%04X' "$port")" <<<"$used" || { echo "$port"; return; }
    done
}

write_config() {
    cat >"$SLURM_CONF" <<CONF
ClusterName=$cluster
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$controller_port
SlurmdPort=$node_port
CommunicationParameters=NoCtldInAddrAny,NoInAddrAny
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$work/munge/munge.socket
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/pgid
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SchedulerType=sched/builtin
SchedulerParameters=sched_interval=1,sched_min_interval=0,batch_sched_delay=0,default_queue_depth=1000
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
MpiDefault=none
SwitchType=switch/none
MinJobAge=600
NodeName=localhost NodeAddr=127.0.0.1 CPUs=8 RealMemory=4000 State=UNKNOWN
PartitionName=quorl Nodes=localhost Default=YES MaxTime=INFINITE State=UP
CONF
}

munged --foreground --force --socket="$work/munge/munge.socket" --key-file="$work/munge/munge.key" \
    --pid-file="$work/munge/munged.pid" --log-file="$work/munge/munged.log" \
    --seed-file="$work/munge/munged.seed" >"$work/munged.out" 2>&1 &
pids+=($!)
for ((i = 0; i < 100; i++)); do
    [ -S "$work/munge/munge.socket" ] && break
    sleep 0.1
done
[ -S "$work/munge/munge.socket" ] || skip "munged does not start here: $(cat "$work/munged.out")"

# slurmctld and slurmd on new ports; 0 once the node is idle, 1 when a port was taken
# meanwhile (both stopped again), 2 when they cannot start here.
start_slurm() {
    local pid i state=
    controller_port=$(free_port)
    node_port=$(free_port "$controller_port")
    write_config
    rm -f "$work"/slurm*.log
    slurmctld -D -f "$SLURM_CONF" >"$work/slurmctld.out" 2>&1 &
    slurm_pids=($!)
    slurmd -D -f "$SLURM_CONF" -N localhost >"$work/slurmd.out" 2>&1 &
    slurm_pids+=($!)
    for ((i = 0; i < 300; i++)); do
        state=$(sinfo -h -o %T 2>/dev/null)
        [ "$state" = idle ] && break
        for pid in "${slurm_pids[@]}"; do kill -0 "$pid" 2>/dev/null || break 2; done
        sleep 0.2
    done
    if [ "$state" = idle ]; then
        pids+=("${slurm_pids[@]}")
        return 0
    fi
    for pid in "${slurm_pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${slurm_pids[@]}"; do wait "$pid" 2>/dev/null; done
    grep -qs "Address already in use" "$work"/slurm*.log "$work"/slurm*.out && return 1
    tail -n 5 "$work"/slurm*.out "$work"/slurm*.log >&2
    return 2
}
for ((attempt = 1; ; attempt++)); do
    start_slurm
    case $? in
    0) break ;;
    2) skip "the Slurm daemons do not start here; their logs are above" ;;
    esac
    [ "$attempt" -lt 10 ] || { fail "no free ports in 10 attempts"; exit 1; }
done
echo "one-node cluster $cluster up: slurmctld on 127.0.0.1:$controller_port, slurmd on :$node_port"

# Waits for every job of the cluster to end (generous: only a guard against a hang).
wait_for_jobs() {
    local i
    for ((i = 0; i < 1500; i++)); do
        [ -z "$(squeue -h -o %i 2>/dev/null)" ] && return 0
        sleep 0.2
    done
    fail "jobs still queued after 5 minutes: $(squeue 2>&1 | head)"
    scancel --user=root 2>/dev/null
    return 1
}

# Four pieces by level through the cluster, against one build run here. The shared folders'
# names hold what Slurm reads as patterns in a log's name (%a, %j, %%) and blanks: every file,
# each task's log among them, must still be in the folder given.
shared=$work/'shared 100%a'
matched=$work/'match %j %%'
start=$(now)
printed=$("$source_dir/scripts/slurm/submit-egdb.sh" --dir "$shared" --pieces 4 \
    --partition quorl --cores 1 --binary "$engine" --name egdb 2>&1) || fail "submit-egdb failed: $printed"
levels=$(grep -c '^level [0-9]*: job [0-9]* (array 1-' <<<"$printed")
[ "$levels" -eq 32 ] || fail "not one array a level: $printed"
wait_for_jobs
cluster_ms=$(elapsed "$start")
start=$(now)
"$engine" egdb build "$work/local" --pieces 4 --threads 1 >/dev/null || fail "the local build failed"
local_ms=$(elapsed "$start")
diff -r "$work/local" "$shared/egdb" >/dev/null ||
    fail "the cluster's databases differ from the local build: $(diff -rq "$work/local" "$shared/egdb" | head -5)"
units=$(grep -c '^  db' <(printf '%s\n' "$("$engine" egdb plan "$work/local" --pieces 4)"))
built=$(cat "$shared"/logs/level-*.out | grep -c '^egdb slice .*: built,')
[ "$built" -eq "$units" ] || fail "$built tasks built a unit, of $units units"
echo "four pieces: $cluster_ms ms through the cluster ($levels levels, $units tasks, 1 core each), $local_ms ms built here directly on 1 thread"
# Everything is there: submitting again builds nothing.
again=$("$source_dir/scripts/slurm/submit-egdb.sh" --dir "$shared" --pieces 4 \
    --binary "$engine" 2>&1)
grep -q "^nothing to build" <<<"$again" || fail "a second submission built again: $again"

# A match in four shards and its merge.
match=(--engine "$standin" --engine "$standin first" --games 16 --movetime 10)
printed=$("$source_dir/scripts/slurm/submit-match.sh" --dir "$matched" --shards 4 \
    --partition quorl --cores 2 --binary "$engine" --name match -- "${match[@]}" 2>&1) ||
    fail "submit-match failed: $printed"
wait_for_jobs
score=$(grep '^score ' "$matched/score.txt" 2>/dev/null)
[ -n "$score" ] || fail "no merged score: $(cat "$matched/logs/merge.out" 2>&1)"
sum=$(cat "$matched"/logs/shard-*.out | awk '/^score / { split($2, s, "-"); w += s[1]; d += s[2]; l += s[3]; n++ }
    END { printf "%d-%d-%d %d", w, d, l, n }')
[ "${sum#* }" = 4 ] || fail "not four shard scores: $(cat "$matched"/logs/shard-*.out | tail)"
[ "$(awk '{ print $2 }' <<<"$score")" = "${sum% *}" ] ||
    fail "the merged score $score is not the shards' sum ${sum% *}"
games=$(grep -c '^\[Result ' "$matched/games.pdn" 2>/dev/null)
[ "$games" = 16 ] || fail "$games games merged, not 16"
echo "match: $score, the sum of the four shards (${sum% *})"

stop_daemons
for pid in $(cat "$work/slurmctld.pid" "$work/slurmd.pid" "$work/munge/munged.pid" 2>/dev/null); do
    kill -0 "$pid" 2>/dev/null && fail "daemon $pid still runs"
done
[ $failures -eq 0 ] || exit 1
echo "cluster: all checks passed"
