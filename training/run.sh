#!/usr/bin/env bash
# training/run.sh [options]: makes the data, trains the strong engine's network and exports it.
#   --work DIR        where everything goes (default training/work); a step already done there
#                     (its .done file) is not done again, so a stopped run goes on where it was
#   --games N         self-play games (default 16000)
#   --movetime MS     their time a move (default 20)
#   --workers K       match shards side by side, and engines searching the positions (default 8)
#   --depth D         the depth of each position's search (default 10)
#   --pieces P        the endgame databases' pieces (default 5; built in DIR/egdb unless --egdb)
#   --egdb DIR        databases already built
#   --games-from DIR  the games in DIR instead of self-play: its games.pdn (a Slurm match's
#                     merged games), else every *.pdn in it
#   --openings N      random openings (default 20000) drawn with --seed S (default 1)
#   --sweep           try L1 128, 256, 512 with 1, 2 and 4 buckets and keep the best
#   --l1 N --buckets B  the shape without --sweep (default 256 and 2)
#   --epochs E        (default 20)
#   --threads T       training threads (default 8)
#   --out FILE        the network file (default DIR/quorl-new.qnet)
# Prints how long each step took; the figures of training are in DIR/report.json.
set -eu
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$ROOT/scripts/setup.sh"

work=$ROOT/training/work games=16000 movetime=20 workers=8 depth=10 pieces=5 egdb=
games_from= openings=20000 seed=1 sweep=0 l1=256 buckets=2 epochs=20 threads=8 out=
while [ $# -gt 0 ]; do
    case "$1" in
        --work) work=$2 ;;
        --games) games=$2 ;;
        --movetime) movetime=$2 ;;
        --workers) workers=$2 ;;
        --depth) depth=$2 ;;
        --pieces) pieces=$2 ;;
        --egdb) egdb=$2 ;;
        --games-from) games_from=$2 ;;
        --openings) openings=$2 ;;
        --seed) seed=$2 ;;
        --sweep) sweep=1; shift; continue ;;
        --l1) l1=$2 ;;
        --buckets) buckets=$2 ;;
        --epochs) epochs=$2 ;;
        --threads) threads=$2 ;;
        --out) out=$2 ;;
        *) echo "run.sh: unknown option $1 (see the head of training/run.sh)" >&2; exit 2 ;;
    esac
    [ $# -ge 2 ] || { echo "run.sh: $1 needs a value" >&2; exit 2; }
    shift 2
done
mkdir -p "$work"
work=$(cd "$work" && pwd)
out=${out:-$work/quorl-new.qnet}
python=${QUORL_PYTHON:-/usr/bin/python3}

ensure_packages $BASE_PACKAGES python3-torch
BUILD=${QUORL_BUILD_DIR:-$ROOT/build}
build_tree "$BUILD" --target quorl-engine "${MAIN_OPTIONS[@]}"
build_tree "$BUILD" --target quorl-data

# step NAME COMMAND...: runs the command unless done before, and says how long it took.
step() {
    local name=$1
    shift
    if [ -f "$work/$name.done" ]; then
        echo "== $name: done before ($(cat "$work/$name.done"))"
        return 0
    fi
    echo "== $name"
    local start=$SECONDS
    "$@"
    echo "$((SECONDS - start)) s" >"$work/$name.done"
    echo "== $name: $((SECONDS - start)) s"
}

# The programs of this run, copied, so that a rebuild meanwhile changes nothing under it.
copy_programs() {
    mkdir -p "$work/bin"
    cp "$BUILD/tools/quorl-engine" "$BUILD/tools/data/quorl-data" "$work/bin/"
}
step programs copy_programs
engine=$work/bin/quorl-engine
data=$work/bin/quorl-data
# The strong engine where the program has the choice.
engine_args=()
if "$engine" --help 2>&1 | grep -q -- '--engine classic|strong'; then engine_args=(--engine strong); fi
engine_command="$engine${engine_args[*]:+ ${engine_args[*]}}"
echo "engine: $engine_command"

if [ -z "$egdb" ]; then
    egdb=$work/egdb
    step egdb "$engine" egdb build "$egdb" --pieces "$pieces" --threads "$workers"
fi
if [ -z "$games_from" ]; then
    step openings "$data" openings --count "$openings" --plies 2-6 --seed "$seed" \
        -o "$work/openings.txt"
    step selfplay "$ROOT/training/selfplay.sh" "$engine" "$work/openings.txt" "$work/games" \
        "$games" "$movetime" "$workers" "${engine_args[@]}"
    games_from=$work/games
fi
game_files=("$games_from"/*.pdn)
[ -f "$games_from/games.pdn" ] && game_files=("$games_from/games.pdn")
step extract "$data" extract "${game_files[@]}" -o "$work/positions.qdat" --egdb "$egdb" \
    --engine "$engine_command --egdb '$egdb'" --depth "$depth" --workers "$workers"
shape=(--l1 "$l1" --buckets "$buckets")
[ "$sweep" = 1 ] && shape=(--sweep 128,256,512 --sweep-buckets 1,2,4)
rm -f "$work/train.done"
step train "$python" "$ROOT/training/train.py" --data "$work/positions.qdat" --out "$out" \
    "${shape[@]}" --epochs "$epochs" --threads "$threads" --report "$work/report.json" \
    --save-model "$work/model.pt"
"$python" "$ROOT/training/check_net.py" "$out" --model "$work/model.pt" --data "$work/positions.qdat"
echo "network: $out ($(stat -c %s "$out") bytes); evaluate it with training/evaluate.sh $out"
