/*
 * Checks the fixed pairs between board indexes and printed square numbers, the text built from a
 * list of squares, and the tests on square codes that other code leans on.
 */
#include "core/notation.h"

#include <gtest/gtest.h>

#include "core/board.h"

namespace {

TEST(Notation, PublicSquareNumbers) {
    // Indexes 18, 27 and 36 are gaps between groups of eight squares, so 17 gives 25 and 19 gives
    // 24.
    const int table[][2] = {{10, 32}, {13, 29}, {14, 28}, {17, 25}, {19, 24}, {26, 17},
                            {28, 16}, {35, 9},  {37, 8},  {41, 4},  {44, 1}};
    for (auto [square, number] : table) EXPECT_EQ(PublicSquare(square), number) << square;
}

TEST(Notation, MoveTextShowsFirstAndLastSquare) {
    struct Case {
        int move[10];
        const char* text;
    } cases[] = {
        {{33, 28, 0}, "11-16"},
        {{22, 26, 0}, "21-17"},
        {{32, 28, 24, 0}, "12x19"},
        {{41, 37, 33, 29, 25, 0}, "4x18"},
        {{24, 29, 34, 30, 26, 21, 16, 20, 24, 0}, "19x19"},
    };
    char out[32];
    for (auto& c : cases) EXPECT_STREQ(FormatMove(c.move, out), c.text);
}

TEST(Pieces, PredicatesOnCodes) {
    EXPECT_TRUE(IsPiece(WKING) && IsPiece(BMAN));
    EXPECT_FALSE(IsPiece(EMPTY) || IsPiece(BORDER));
    EXPECT_TRUE(BelongsTo(WMAN, WHITE) && BelongsTo(BKING, BLACK));
    EXPECT_FALSE(BelongsTo(WKING, BLACK) || BelongsTo(BMAN, WHITE));
    // Why every caller guards with IsPiece:
    EXPECT_TRUE(BelongsTo(EMPTY, WHITE));
    // Without that guard White would take the border for a black piece.
    EXPECT_TRUE(BelongsTo(BORDER, BLACK));
    EXPECT_EQ(Other(WHITE), BLACK);
    EXPECT_EQ(Other(BLACK), WHITE);
}

}  // namespace
