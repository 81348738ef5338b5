#include "egdb/index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// Placements of the given men and kings counted straight: the mover's men on squares 4-31 (a
// of them on 28-31, which the other's men never reach), the other's men on 0-27 less those the
// mover's men hold, the kings on what is left.
uint64_t Placements(int moverMen, int moverKings, int otherMen, int otherKings) {
    uint64_t count = 0;
    for (int a = 0; a <= std::min(4, moverMen); a++)
        count += EgdbBinomial(4, a) * EgdbBinomial(24, moverMen - a) *
                 EgdbBinomial(28 - (moverMen - a), otherMen) *
                 EgdbBinomial(32 - moverMen - otherMen, moverKings) *
                 EgdbBinomial(32 - moverMen - otherMen - moverKings, otherKings);
    return count;
}

// The slices of each number of pieces hold every placement once, up to eight pieces, whose
// largest slices pass 2^30 positions.
TEST(EgdbIndex, CountsOfPositionsWithoutTheSideToMove) {
    const struct {
        int pieces;
        uint64_t positions;
        size_t slices;  // 0: not pinned
    } cases[] = {
        {1, 120, 0},       {2, 6972, 0},          {3, 261224, 0},         {4, 7092774, 0},
        {5, 148688232, 0}, {6, 2503611964, 1996}, {7, 34779531480, 3076}, {8, 406309208481, 4469},
    };
    for (const auto& c : cases) {
        uint64_t sum = 0, straight = 0, largest = 0;
        const std::vector<TSliceKey> slices = EgdbSlices(c.pieces);
        for (const TSliceKey& key : slices) {
            const uint64_t size = TSliceIndex(key).Size();
            sum += size;
            largest = std::max(largest, size);
        }
        for (int mm = 0; mm <= c.pieces; mm++)
            for (int mk = 0; mm + mk <= c.pieces; mk++)
                for (int om = 0; mm + mk + om <= c.pieces; om++)
                    straight += Placements(mm, mk, om, c.pieces - mm - mk - om);
        EXPECT_EQ(sum, c.positions) << c.pieces << " pieces";
        EXPECT_EQ(straight, c.positions) << c.pieces << " pieces";
        if (c.slices) {
            EXPECT_EQ(slices.size(), c.slices) << c.pieces << " pieces";
        }
        if (c.pieces == 8) {
            EXPECT_GT(largest, uint64_t(1) << 30);
        }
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

// The largest unit of eight pieces, numbered across its two slices, at the indexes where
// narrower numbers would fail: near 0, 2^31, 2^32 (where a unit reaches it) and the end.
TEST(EgdbIndex, TheLargestEightPieceUnitRoundTripsAtItsEdges) {
    TSliceKey key;
    uint64_t largest = 0;
    for (const TSliceKey& k : EgdbSlices(8)) {
        const uint64_t size = TSliceIndex(k).Size() + TSliceIndex(k.Swapped()).Size();
        if (size > largest) {
            largest = size;
            key = k;
        }
    }
    ASSERT_FALSE(key == key.Swapped());
    const TSliceIndex slices[2] = {TSliceIndex(key), TSliceIndex(key.Swapped())};
    TEgdbUnitIndex unit;
    unit.size[0] = slices[0].Size();
    unit.size[1] = slices[1].Size();
    EXPECT_EQ(unit.Total(), 2973625200u);
    const uint64_t edges[] = {0, uint64_t(1) << 31, uint64_t(1) << 32, unit.size[0], unit.Total()};
    int checked = 0;
    for (uint64_t edge : edges)
        for (uint64_t g = edge >= 3 ? edge - 3 : 0; g < edge + 3 && g < unit.Total(); g++) {
            const int part = unit.Part(g);
            const uint64_t local = unit.Local(g);
            ASSERT_LT(local, slices[part].Size()) << g;
            ASSERT_EQ(unit.Global(part, local), g);
            TEgdbPosition p;
            slices[part].Position(local, p);
            int board[BOARD_SIZE];
            EgdbToBoard(p, board);
            TEgdbBits bits;
            ASSERT_TRUE(EgdbBitsFromBoard(board, BLACK, bits)) << g;
            ASSERT_EQ(EgdbKeyOf(bits), slices[part].Key()) << g;
            ASSERT_EQ(unit.Global(part, slices[part].Index(bits)), g);
            ASSERT_EQ(slices[part].Index(EgdbPositionOf(bits)), local);
            checked++;
        }
    EXPECT_GE(checked, 12);
    // Numbers past 2^32 within a unit, as a larger one would have.
    const TEgdbUnitIndex wide{{(uint64_t(1) << 32) + 5, uint64_t(1) << 33}};
    for (uint64_t g : {uint64_t(0), (uint64_t(1) << 32) + 4, (uint64_t(1) << 32) + 5,
                       (uint64_t(1) << 33) + (uint64_t(1) << 32)}) {
        const int part = wide.Part(g);
        EXPECT_EQ(part, g < wide.size[0] ? 0 : 1) << g;
        EXPECT_EQ(wide.Global(part, wide.Local(g)), g);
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
    for (int s : {10, 11, 12, 13, 14, 15, 16, 17, 19}) board[s] = WKING;
    EXPECT_FALSE(EgdbFromBoard(board, BLACK, p));
    EXPECT_FALSE(EgdbBitsFromBoard(board, BLACK, bits));
}

}  // namespace
