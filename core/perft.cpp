#include "core/perft.h"

#include "core/movegen.h"
#include "core/position.h"

inline namespace CORE_FLAVOUR {

namespace {

TMoveList perftLists[MAX_PERFT_DEPTH + 1];

// The last ply is counted from the size of the list. Each move is played on a copy of the
// board, which is cheaper here than undoing it.
const std::atomic<bool>* perftStop = nullptr;

long long PerftAux(int* board, TPlayer side, int depth) {
    if (perftStop != nullptr && perftStop->load(std::memory_order_relaxed)) return 0;
    TMoveList& list = perftLists[depth];
    TMoveGenerator.MakeMoveList(board, side, &list);
    if (depth == 1) return list.NumMoves;
    long long total = 0;
    for (int i = 0; i < list.NumMoves; i++) {
        int child[BOARD_SIZE];
        CopyBoard(child, board);
        PlayMove(child, list.Moves[i]);
        total += PerftAux(child, Other(side), depth - 1);
    }
    return total;
}

}  // namespace

long long Perft(const int* board, TPlayer side, int depth, const std::atomic<bool>* stop) {
    if (depth <= 0) return 1;
    if (depth > MAX_PERFT_DEPTH) depth = MAX_PERFT_DEPTH;
    int work[BOARD_SIZE];
    CopyBoard(work, board);
    perftStop = stop;
    const long long count = PerftAux(work, side, depth);
    perftStop = nullptr;
    return stop != nullptr && stop->load() ? -1 : count;
}

}  // namespace CORE_FLAVOUR
