#include <gtest/gtest.h>

#include "movegen.h"

namespace {

long long Perft(int* board, TPlayer side, int depth, TMoveList* lists) {
    TMoveList& list = lists[depth];
    TMoveGenerator.MakeMoveList(board, side, &list);
    if (depth == 1) return list.NumMoves;
    long long total = 0;
    for (int i = 0; i < list.NumMoves; i++) {
        int copy[55];
        for (int k = 0; k < 55; k++) copy[k] = board[k];
        TMoveGenerator.MakeMove(list.Moves[i], copy);
        total += Perft(copy, Other(side), depth - 1, lists);
    }
    return total;
}

TEST(Perft, LeafCountsFromTheStart) {
    const long long expected[] = {7, 49, 302, 1469, 7361, 36768, 179740, 845931};
    static TMoveList lists[9];
    int board[55];
    TMoveGenerator.InitBoard(board);
    for (int depth = 1; depth <= 8; depth++)
        EXPECT_EQ(Perft(board, BLACK, depth, lists), expected[depth - 1]) << depth;
}

}  // namespace
