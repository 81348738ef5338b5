#!/usr/bin/env bash
# training/evaluate.sh NEW.qnet [CURRENT.qnet]: a match of the strong engine with the new
# network against the same engine with the current one (strong/nets/quorl-1.qnet unless given;
# "hand" for the hand-set evaluation, --net off), from the three-ply openings.
#   GAMES (400), MOVETIME (100 ms), CONCURRENCY (4), OPENINGS (a file; the three-ply set if
#   unset), QUORL_ENGINE (the program; default build/tools/quorl-engine, built if missing)
# Prints the match's report; the new net is accepted when it scores over 50%: exit 0 then,
# 1 when it is not, 2 for an error.
set -u
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: training/evaluate.sh NEW.qnet [CURRENT.qnet | hand]" >&2
    exit 2
fi
new=$1
current=${2:-$ROOT/strong/nets/quorl-1.qnet}
for net in "$new" "$current"; do
    [ "$net" = hand ] || [ -f "$net" ] || { echo "evaluate.sh: $net: no such file" >&2; exit 2; }
done
engine=${QUORL_ENGINE:-}
if [ -z "$engine" ]; then
    source "$ROOT/scripts/setup.sh"
    BUILD=${QUORL_BUILD_DIR:-$ROOT/build}
    build_tree "$BUILD" --target quorl-engine "${MAIN_OPTIONS[@]}" >/dev/null
    engine=$BUILD/tools/quorl-engine
fi
help=$("$engine" --help 2>&1)
if ! grep -q -- '--net' <<<"$help"; then
    echo "evaluate.sh: $engine has no --net option: this program cannot load a network" >&2
    exit 2
fi
select=()
grep -q -- '--engine classic|strong' <<<"$help" && select=(--engine strong)
side() {
    if [ "$1" = hand ]; then echo "$engine ${select[*]} --net off"; else echo "$engine ${select[*]} --net '$1'"; fi
}
openings=()
[ -n "${OPENINGS:-}" ] && openings=(--openings "$OPENINGS")
report=$(mktemp)
trap 'rm -f "$report"' EXIT
"$engine" match --engine "$(side "$new")" --engine "$(side "$current")" \
    --games "${GAMES:-400}" --movetime "${MOVETIME:-100}" --concurrency "${CONCURRENCY:-4}" \
    "${openings[@]}" ${PGN:+--pgn "$PGN"} | tee "$report"
[ "${PIPESTATUS[0]}" -eq 0 ] || exit 2
# score W-D-L P% elo E ±M, the new net's
percent=$(sed -n 's/^score [0-9]*-[0-9]*-[0-9]* \([0-9.]*\)%.*/\1/p' "$report")
[ -n "$percent" ] || { echo "evaluate.sh: no score line" >&2; exit 2; }
if awk -v p="$percent" 'BEGIN { exit !(p > 50) }'; then
    echo "new net accepted: $percent% against $current"
    exit 0
fi
echo "new net not accepted: $percent% against $current"
exit 1
