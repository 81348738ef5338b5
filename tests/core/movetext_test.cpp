/*
 * Checks how moves are written with every landing square and how typed text is matched against the
 * list of legal moves. The fixture parses a position, generates the list for the side to move, and
 * passes texts to MatchMove, which tells malformed text, illegal moves and ambiguous short forms
 * apart. On success it hands back a pointer into the list, so the result is valid only while that
 * list is unchanged.
 */
#include "core/movetext.h"

#include <gtest/gtest.h>

#include <string>

#include "core/fen.h"
#include "tests/support/boards.h"

namespace {

// Jumped squares are left out: 41, 37, 33, 29, 25 becomes 4x11x18, without 8 and 15. A step has
// just two squares and uses '-'.
TEST(FullMoveText, ShowsOriginAndEveryLandingSquare) {
    const struct {
        int move[12];
        const char* text;
    } cases[] = {
        {{33, 28, 0}, "11-16"},
        {{22, 26, 0}, "21-17"},
        {{32, 28, 24, 0}, "12x19"},
        {{41, 37, 33, 29, 25, 0}, "4x11x18"},
        {{24, 29, 34, 30, 26, 21, 16, 20, 24, 0}, "19x10x17x26x19"},
    };
    for (const auto& c : cases) EXPECT_EQ(FullMoveText(c.move), c.text);
}

class MatchMoveTest : public ::testing::Test {
  protected:
    // Fills the list for a position written in the portable notation.
    void Load(const char* fen) {
        TPosition p;
        std::string error;
        // ASSERT_TRUE returns from the enclosing function, which is why Load returns void.
        ASSERT_TRUE(ParseFen(fen, p, error)) << error;
        CopyBoard(board, p.Board);
        TMoveGenerator.MakeMoveList(board, p.Turn, &list);
    }
    TMoveMatch Match(const char* text) {
        // Cleared on each call, so a pointer from an earlier match cannot pass for a new one.
        found = nullptr;
        return MatchMove(text, list, &found);
    }
    int board[55];
    TMoveList list;
    int* found = nullptr;
};

TEST_F(MatchMoveTest, StepsFromTheStart) {
    Load("B:W21-32:B1-12");
    for (const char* text : {"12-16", "11-16", "11-15", "10-15", "10-14", "9-14", "9-13"}) {
        ASSERT_EQ(Match(text), TMoveMatch::Found) << text;
        EXPECT_EQ(FullMoveText(found), text);
    }
    // Well formed but not in the list: the wrong separator, squares that are not neighbours, a
    // square held by Black's own man, a move of White's, and an empty origin.
    for (const char* text : {"11x15", "12-17", "8-11", "24-20", "16-12"})
        EXPECT_EQ(Match(text), TMoveMatch::Illegal) << text;
    EXPECT_EQ(found, nullptr);
}

// Numbers outside 1 to 32, three digits, mixed separators and a step through more than two squares
// fail on form alone, before legality matters.
TEST_F(MatchMoveTest, MalformedTexts) {
    Load("B:W21-32:B1-12");
    for (const char* text : {"", "11", "11-", "-15", "11--15", "11-15-19", "11x15-19", "0-4",
                             "33-28", "a-b", "11 15", "011-015", "11_15", "x11x15", "11-15x"})
        EXPECT_EQ(Match(text), TMoveMatch::Malformed) << "'" << text << "'";
}

TEST_F(MatchMoveTest, CapturesByEveryLandingSquareOrUniqueShortText) {
    // A black man on 4 must jump the men on 8 and 11 to land on 18.
    Load("B:W8,15,32:B4");
    ASSERT_EQ(list.NumMoves, 1);
    ASSERT_EQ(Match("4x11x18"), TMoveMatch::Found);
    // Compares addresses: the match is the list entry itself, not a copy.
    EXPECT_EQ(found, list.Moves[0]);
    ASSERT_EQ(Match("4x18"), TMoveMatch::Found);
    EXPECT_EQ(found, list.Moves[0]);
    EXPECT_EQ(Match("4x11"), TMoveMatch::Illegal);  // the sequence must be completed
    EXPECT_EQ(Match("4-11"), TMoveMatch::Illegal);
    EXPECT_EQ(Match("4x11x18x25"), TMoveMatch::Illegal);
}

TEST_F(MatchMoveTest, CaptureIsCompulsory) {
    // White men on 32 and 16 and a black man on 11: only 16x7.
    Load("W:W16,32:B11");
    ASSERT_EQ(list.NumMoves, 1);
    EXPECT_EQ(Match("16x7"), TMoveMatch::Found);
    // The step 32-27 would be free, but the capture has removed it from the list.
    EXPECT_EQ(Match("32-27"), TMoveMatch::Illegal);
    EXPECT_EQ(Match("16-12"), TMoveMatch::Illegal);
}

TEST_F(MatchMoveTest, KingLoopsTellApartByTheirPaths) {
    // A white king on 19 around four black men: two loops with the same short text.
    Load("W:WK19:B14,15,22,23");
    ASSERT_EQ(list.NumMoves, 2);
    ASSERT_EQ(Match("19x10x17x26x19"), TMoveMatch::Found);
    EXPECT_EQ(found, list.Moves[0]);
    ASSERT_EQ(Match("19x26x17x10x19"), TMoveMatch::Found);
    EXPECT_EQ(found, list.Moves[1]);
    // Both loops begin and end on 19, so the short text fits two entries. Naming part of the path
    // does not help: a text must give every landing square or just the two ends.
    EXPECT_EQ(Match("19x19"), TMoveMatch::Ambiguous);
    EXPECT_EQ(Match("19x10x19"), TMoveMatch::Illegal);
}

}  // namespace
