#!/usr/bin/env bash
# selfplay.sh ENGINE OPENINGS OUTDIR GAMES MOVETIME WORKERS [ENGINE_ARGS...]
# Plays GAMES games of ENGINE against itself from the openings file at MOVETIME ms a move, as
# WORKERS match shards side by side (each one game at a time), into OUTDIR/shard-K.pdn.
# On a Slurm cluster use scripts/slurm/submit-match.sh with the same match options instead.
set -eu
if [ $# -lt 6 ]; then
    echo "usage: selfplay.sh ENGINE OPENINGS OUTDIR GAMES MOVETIME WORKERS [ENGINE_ARGS...]" >&2
    exit 2
fi
engine=$1 openings=$2 out=$3 games=$4 movetime=$5 workers=$6
shift 6
command="$engine${*:+ $*}"
mkdir -p "$out"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; exit 1' INT TERM
for k in $(seq 1 "$workers"); do
    "$engine" match --engine "$command" --engine "$command" --games "$games" \
        --movetime "$movetime" --openings "$openings" --concurrency 1 \
        --shard "$k/$workers" --pgn "$out/shard-$k.pdn" >"$out/shard-$k.log" 2>&1 &
    pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
trap - INT TERM
exit $status
