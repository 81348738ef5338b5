/*
 * Checks the text form of a position in both directions and the mapping between public square
 * numbers and board indices on which it rests. ParseFen accepts lists in either order, with ranges
 * and kings, and either fills the position or returns false with a message and leaves the position
 * alone. FormatFen writes one fixed form, so the tests parse its output again and compare boards
 * rather than expecting the original text back.
 */
#include "core/fen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/movegen.h"
#include "core/notation.h"
#include "tests/support/boards.h"

namespace {

// Copies all 55 entries, so a comparison also notices a damaged border.
std::vector<int> BoardOf(const TPosition& p) {
    return std::vector<int>(p.Board, p.Board + 55);
}

TEST(InternalSquare, InvertsThePublicNumbering) {
    for (int s = 10; s <= 44; s++) {
        // These three indices are border entries between the rows and have no public number.
        if (s == 18 || s == 27 || s == 36) continue;
        EXPECT_EQ(InternalSquare(PublicSquare(s)), s) << s;
    }
    const int table[][2] = {{1, 44}, {4, 41}, {5, 40}, {12, 32}, {21, 22}, {29, 13}, {32, 10}};
    for (auto [number, square] : table) EXPECT_EQ(InternalSquare(number), square) << number;
    // Index 0 belongs to the border, so it can stand for "no such square".
    for (int bad : {-1, 0, 33, 100}) EXPECT_EQ(InternalSquare(bad), 0) << bad;
}

TEST(ParseFen, StartingPositionInListsAndRanges) {
    TPosition start;
    StartPosition(start);
    // Order is free within a list and between the two lists, and single squares mix with ranges.
    for (const char* text : {"B:W21,22,23,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,11,12",
                             "B:W21-32:B1-12", "B:B12,11,10,9,1-8:W32,21-31"}) {
        TPosition p;
        std::string error;
        ASSERT_TRUE(ParseFen(text, p, error)) << text << ": " << error;
        EXPECT_EQ(p.Turn, BLACK);
        EXPECT_EQ(BoardOf(p), BoardOf(start)) << text;
    }
}

TEST(ParseFen, KingsSideToMoveAndEmptyLists) {
    TPosition p;
    std::string error;
    // The K applies to a whole range: K17-18 puts kings on both 26 and 25.
    ASSERT_TRUE(ParseFen("W:WK1,5,K17-18:BK32,12", p, error)) << error;
    EXPECT_EQ(p.Turn, WHITE);
    TestBoard expected{{44, WKING}, {40, WMAN}, {26, WKING}, {25, WKING}, {10, BKING}, {32, BMAN}};
    EXPECT_EQ(BoardOf(p), expected.snapshot());

    // The same position object is used again, so this also shows that a successful parse clears
    // the earlier pieces.
    ASSERT_TRUE(ParseFen("B:W:B", p, error)) << error;
    EXPECT_EQ(BoardOf(p), TestBoard().snapshot());
    ASSERT_TRUE(ParseFen("W:W30:B", p, error)) << error;
    EXPECT_EQ(BoardOf(p), (TestBoard{{12, WMAN}}.snapshot()));
}

// Men and kings count together toward the limit: B1-8,K9-13 is 8 + 5 = 13 pieces. A man may not
// stand where it would already have been crowned, such as White on 2 (index 43) or Black on 30
// (index 12). Only ':' ends a list, so "21;B1" is read as one bad square.
TEST(ParseFen, MalformedTextIsRejectedAndThePositionKept) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "the side to move must be B or W"},
        {"X:W21:B1", "the side to move must be B or W"},
        {"b:W21:B1", "the side to move must be B or W"},
        {"B", "expected a list for each colour"},
        {"B:W21", "expected a list for each colour"},
        {"B:W21:B1:", "expected :W or :B"},
        {"B:W21;B1", "bad square '21;B1' in White's list"},
        {"B:w21:B1", "expected :W or :B"},
        {"BW21:B1", "expected :W or :B"},
        {"B:W21:B1:W22", "two lists for White"},
        {"B:W21,,22:B1", "bad square '' in White's list"},
        {"B:W21,:B1", "empty square in White's list"},
        {"B:W21:BK", "bad square 'K' in Black's list"},
        {"B:W21:Bk1", "bad square 'k1' in Black's list"},
        {"B:W21:B1.", "bad square '1.' in Black's list"},
        {"B:W21:B123", "bad square '123' in Black's list"},
        {"B:W21-:B1", "bad range '21-' in White's list"},
        {"B:W25-22:B1", "bad range '25-22' in White's list"},
        {"B:W33:B1", "no square 33 on the board"},
        {"B:W0:B1", "no square 0 on the board"},
        {"B:W28-33:B1", "no square 33 on the board"},
        {"B:W21:B21", "square 21 given twice"},
        {"B:WK21,21:B1", "square 21 given twice"},
        {"B:W20-32:B1", "more than 12 pieces of White"},
        {"B:W21:B1-8,K9-13", "more than 12 pieces of Black"},
        {"B:W2:B12", "white man on its crowning square 2"},
        {"B:W21:B30", "black man on its crowning square 30"},
    };
    for (const auto& c : cases) {
        TPosition p;
        // The position starts out filled so that a parse that fails halfway, after accepting some
        // squares, would show up as a changed board.
        StartPosition(p);
        std::string error;
        EXPECT_FALSE(ParseFen(c.text, p, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        TPosition start;
        StartPosition(start);
        EXPECT_EQ(BoardOf(p), BoardOf(start)) << c.text;
        EXPECT_EQ(p.Turn, BLACK) << c.text;
    }
}

TEST(ParseFen, KingsMayStandOnEitherBackRow) {
    TPosition p;
    std::string error;
    EXPECT_TRUE(ParseFen("B:WK1,K32:BK4,K29,12", p, error)) << error;
    EXPECT_EQ(p.Board[44], WKING);
    EXPECT_EQ(p.Board[10], WKING);
}

// Ranges are written out, each king gets its own K, and squares are sorted by number whatever
// their rank, so BK32,12 becomes B12,K32.
TEST(FormatFen, WritesWhiteFirstInIncreasingOrder) {
    TPosition start;
    StartPosition(start);
    EXPECT_EQ(FormatFen(start),
              "B:W21,22,23,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,11,12");
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"W:WK1,5,K17-18:BK32,12", "W:WK1,5,K17,K18:B12,K32"},
        {"B:W:B", "B:W:B"},
        {"B:B3:WK9", "B:WK9:B3"},
    };
    for (const auto& c : cases) {
        TPosition p;
        std::string error;
        ASSERT_TRUE(ParseFen(c.in, p, error)) << c.in;
        EXPECT_EQ(FormatFen(p), c.out);
        TPosition again;
        // The text may differ from the input, but reading it back must give the same board and
        // side to move.
        ASSERT_TRUE(ParseFen(FormatFen(p), again, error));
        EXPECT_EQ(BoardOf(again), BoardOf(p));
        EXPECT_EQ(again.Turn, p.Turn);
    }
}

}  // namespace
