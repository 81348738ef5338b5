/*
 * Counts the leaf positions at a given depth by walking the move tree recursively, with one move
 * list per level.
 */
#include "perft.h"

#include "movegen.h"

namespace {

long long PerftAux(const int* board, TPlayer side, int depth, TMoveList* lists) {
    // Indexed by the depth left, so a child's list never overwrites the one its parent is looping
    // over.
    TMoveList& list = lists[depth];
    int work[BOARD_SIZE];
    for (int i = 0; i < BOARD_SIZE; i++) work[i] = board[i];
    TMoveGenerator.MakeMoveList(work, side, &list);
    // At the last ply the moves are counted without being played.
    if (depth == 1) return list.NumMoves;
    long long total = 0;
    for (int i = 0; i < list.NumMoves; i++) {
        int child[BOARD_SIZE];
        for (int k = 0; k < BOARD_SIZE; k++) child[k] = board[k];
        TMoveGenerator.MakeMove(list.Moves[i], child);
        total += PerftAux(child, Other(side), depth - 1, lists);
    }
    return total;
}

}  // namespace

long long Perft(const int* board, TPlayer side, int depth) {
    // Depth 0 counts the position itself.
    if (depth <= 0) return 1;
    static TMoveList lists[MAX_PERFT_DEPTH + 1];
    return PerftAux(board, side, depth, lists);
}
