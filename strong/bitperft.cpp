#include "strong/bitperft.h"

#include "strong/bitmovegen.h"

namespace strong {

namespace {

// Copy-make: a child position is smaller than what taking a move back would need to keep.
// Counting never reads a key, so none is kept.
template <TPlayer S, bool Bulk>
uint64_t PerftAux(const Position& position, int depth) {
    if constexpr (Bulk) {
        if (depth == 1) return uint64_t(CountMoves<S>(position));
    } else {
        if (depth == 0) return 1;
    }
    MoveList list;
    GenerateMoves<S>(position, list);
    uint64_t total = 0;
    for (const Move& move : list)
        total += PerftAux<Opponent(S), Bulk>(position.PiecesAfter<S>(move), depth - 1);
    return total;
}

}  // namespace

uint64_t Perft(const Position& position, int depth, bool bulk) {
    if (depth <= 0) return 1;
    if (position.side == WHITE)
        return bulk ? PerftAux<WHITE, true>(position, depth)
                    : PerftAux<WHITE, false>(position, depth);
    return bulk ? PerftAux<BLACK, true>(position, depth) : PerftAux<BLACK, false>(position, depth);
}

}  // namespace strong
