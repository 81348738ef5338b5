#include "egdb/index.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(EgdbIndex, CountsOfPositionsWithoutTheSideToMove) {
    const uint64_t expected[] = {120, 6972, 261224, 7092774, 148688232};
    for (int pieces = 1; pieces <= 5; pieces++) {
        uint64_t sum = 0;
        for (const TSliceKey& key : EgdbSlices(pieces)) sum += TSliceIndex(key).Size();
        EXPECT_EQ(sum, expected[pieces - 1]) << pieces << " pieces";
    }
}

// Every index names a distinct legal placement of its slice, and the placement numbers back
// to the same index.
// Every step-th index of the slice gives a position of that slice, which gives the index back;
// with seen, no two indices give the same board.
void RoundTrip(const TSliceKey& key, uint64_t step, std::set<std::vector<int>>* seen) {
    const TSliceIndex index(key);
    for (uint64_t i = 0; i < index.Size(); i += step) {
        TEgdbPosition p;
        index.Position(i, p);
        int board[BOARD_SIZE];
        EgdbToBoard(p, board);
        TEgdbPosition back;
        ASSERT_TRUE(EgdbFromBoard(board, BLACK, back));
        ASSERT_EQ(back.key, key);
        ASSERT_EQ(index.Index(back), i);
        const TEgdbBits bits = EgdbBitsOf(back);
        ASSERT_EQ(EgdbKeyOf(bits), key);
        ASSERT_EQ(index.Index(bits), i);
        TEgdbBits direct;
        ASSERT_TRUE(EgdbBitsFromBoard(board, BLACK, direct));
        ASSERT_EQ(direct, bits);
        if (seen) {
            ASSERT_TRUE(seen->insert(std::vector<int>(board, board + BOARD_SIZE)).second);
        }
    }
}

TEST(EgdbIndex, EveryIndexRoundTripsUpToThreePieces) {
    for (int pieces = 1; pieces <= 3; pieces++)
        for (const TSliceKey& key : EgdbSlices(pieces)) {
            std::set<std::vector<int>> seen;
            RoundTrip(key, 1, &seen);
        }
}

TEST(EgdbIndex, LargeSlicesRoundTripOnASample) {
    for (const TSliceKey& key : EgdbSlices(5))
        RoundTrip(key, TSliceIndex(key).Size() / 97 + 1, nullptr);
}

// White to move is stored as the board turned with colours swapped.
TEST(EgdbIndex, WhiteToMoveIsTheTurnedBoard) {
    int board[BOARD_SIZE], turned[BOARD_SIZE];
    for (int i = 0; i < BOARD_SIZE; i++)
        board[i] = turned[i] = i >= 10 && i <= 44 && i % 9 ? EMPTY : BORDER;
    board[13] = WMAN;
    board[30] = BKING;
    board[40] = WKING;
    turned[54 - 13] = BMAN;
    turned[54 - 30] = WKING;
    turned[54 - 40] = BKING;
    TEgdbPosition a, b;
    ASSERT_TRUE(EgdbFromBoard(board, WHITE, a));
    ASSERT_TRUE(EgdbFromBoard(turned, BLACK, b));
    EXPECT_EQ(a.key, b.key);
    EXPECT_EQ(TSliceIndex(a.key).Index(a), TSliceIndex(b.key).Index(b));
    // The same turn in bits: the board with Black to move, swapped, is White's view of it.
    TEgdbPosition c;
    ASSERT_TRUE(EgdbFromBoard(board, BLACK, c));
    EXPECT_EQ(EgdbSwapped(EgdbBitsOf(c)), EgdbBitsOf(a));
    TEgdbBits direct;
    ASSERT_TRUE(EgdbBitsFromBoard(board, WHITE, direct));
    EXPECT_EQ(direct, EgdbBitsOf(a));
}

TEST(EgdbIndex, RefusesMenOnTheirCrowningRowAndTooManyPieces) {
    int board[BOARD_SIZE];
    for (int i = 0; i < BOARD_SIZE; i++) board[i] = i >= 10 && i <= 44 && i % 9 ? EMPTY : BORDER;
    TEgdbPosition p;
    TEgdbBits bits;
    board[11] = BMAN;
    EXPECT_FALSE(EgdbFromBoard(board, BLACK, p));
    EXPECT_FALSE(EgdbBitsFromBoard(board, BLACK, bits));
    board[11] = EMPTY;
    board[43] = WMAN;
    EXPECT_FALSE(EgdbBitsFromBoard(board, WHITE, bits));
    board[43] = EMPTY;
    for (int s : {10, 11, 12, 13, 14, 15, 16}) board[s] = WKING;
    EXPECT_FALSE(EgdbFromBoard(board, BLACK, p));
    EXPECT_FALSE(EgdbBitsFromBoard(board, BLACK, bits));
}

}  // namespace
