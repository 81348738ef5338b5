/*
 * Checks the board layout, the generation of legal moves and their execution. Tests place a few
 * pieces, let MakeMoveList fill a list, and compare complete paths as well as the short text,
 * because different captures can share a text. A move is a row of squares ended by 0, with jumped
 * squares between the landing squares; the list only describes it, and MakeMove then removes the
 * jumped pieces and crowns. The order of the list is part of what is checked, since the search
 * keeps the first of equally good moves.
 */
#include "core/movegen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/notation.h"
#include "tests/support/boards.h"

namespace {

std::vector<std::string> Texts(const TMoveList& list) {
    std::vector<std::string> out;
    char buf[32];
    // One buffer serves all moves; push_back copies the text into a string before the next move
    // overwrites it.
    for (int i = 0; i < list.NumMoves; i++) out.push_back(FormatMove(list.Moves[i], buf));
    return out;
}

std::vector<std::vector<int>> Moves(const TMoveList& list) {
    std::vector<std::vector<int>> out;
    for (int i = 0; i < list.NumMoves; i++) out.push_back(MoveVector(list.Moves[i]));
    return out;
}

TEST(InitBoard, StartingPosition) {
    int board[55];
    TMoveGenerator.InitBoard(board);
    int white = 0, black = 0;
    for (int i = 0; i < 55; i++) {
        // Neighbours are 4 or 5 indices apart, so the gaps at 18, 27 and 36 catch steps over a
        // side edge, such as 14 + 4 or 22 + 5. Even a jump of 10 stays inside the array: 44 + 10 =
        // 54 and 10 - 10 = 0.
        const bool frame = i < 10 || i > 44 || i == 18 || i == 27 || i == 36;
        if (frame) {
            EXPECT_EQ(board[i], BORDER) << i;
        } else if (i <= 22) {
            EXPECT_EQ(board[i], WMAN) << i;
            white++;
        } else if (i >= 32) {
            EXPECT_EQ(board[i], BMAN) << i;
            black++;
        } else {
            EXPECT_EQ(board[i], EMPTY) << i;
        }
    }
    EXPECT_EQ(white, 12);
    EXPECT_EQ(black, 12);
}

// Squares are visited in increasing index. Black tries -5 before -4 and White +4 before +5. For
// Black, 32 - 5 = 27 is border, so the first move is 32 to 28, or 12-16; then 33 gives 28 and 29.
TEST(MakeMoveList, StartingListsInGenerationOrder) {
    int board[55];
    TMoveGenerator.InitBoard(board);
    TMoveList list;
    TMoveGenerator.MakeMoveList(board, BLACK, &list);
    EXPECT_FALSE(list.IsCapture);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"12-16", "11-16", "11-15", "10-15", "10-14",
                                                     "9-14", "9-13"}));
    TMoveGenerator.MakeMoveList(board, WHITE, &list);
    EXPECT_FALSE(list.IsCapture);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"24-20", "24-19", "23-19", "23-18", "22-18",
                                                     "22-17", "21-17"}));
}

// The man on 10 is visited first and has free steps to 14 and 15. They must go once the man on 28
// is found to jump 33.
TEST(MakeMoveList, CaptureDiscardsPlainMovesFoundEarlier) {
    TestBoard b{{10, WMAN}, {28, WMAN}, {33, BMAN}};
    TMoveList list;
    TMoveGenerator.MakeMoveList(b.data(), WHITE, &list);
    EXPECT_TRUE(list.IsCapture);
    EXPECT_EQ(Moves(list), (std::vector<std::vector<int>>{{28, 33, 38}}));
    EXPECT_EQ(Texts(list), std::vector<std::string>{"16x7"});
}

// From 43 the man on 39 could be jumped with 35 free behind it, but a man's capture ends on the
// far row, 41 to 44. The list holds just the path; the new rank appears when the move is made.
TEST(MakeMoveList, ManStopsOnTheFarRowAndIsCrownedByMakeMove) {
    TestBoard b{{33, WMAN}, {38, BMAN}, {39, BMAN}};
    TMoveList list;
    TMoveGenerator.MakeMoveList(b.data(), WHITE, &list);
    ASSERT_EQ(Moves(list), (std::vector<std::vector<int>>{{33, 38, 43}}));
    EXPECT_EQ(Texts(list), std::vector<std::string>{"11x2"});
    TMoveGenerator.MakeMove(list.Moves[0], b.data());
    EXPECT_EQ(b[43], WKING);
    EXPECT_EQ(b[33], EMPTY);
    EXPECT_EQ(b[38], EMPTY);
    EXPECT_EQ(b[39], BMAN);
}

TEST(MakeMoveList, KingContinuesWhereAManStops) {
    TestBoard b{{33, WKING}, {38, BMAN}, {39, BMAN}};
    TMoveList list;
    TMoveGenerator.MakeMoveList(b.data(), WHITE, &list);
    EXPECT_EQ(Moves(list), (std::vector<std::vector<int>>{{33, 38, 43, 39, 35}}));
    EXPECT_EQ(Texts(list), std::vector<std::string>{"11x9"});
}

// The first open jump from 24 is +5 over 29, the next -4 over 20, which fixes the order of the
// loops. Each ends on 24, so the king's starting square has to count as empty while its capture is
// followed, and a man already jumped may not be jumped again.
TEST(MakeMoveList, KingsTwoLoopsInDirectionOrder) {
    TestBoard b{{24, WKING}, {20, BMAN}, {21, BMAN}, {29, BMAN}, {30, BMAN}};
    const auto before = b.snapshot();
    TMoveList list;
    TMoveGenerator.MakeMoveList(b.data(), WHITE, &list);
    ASSERT_TRUE(list.IsCapture);
    EXPECT_EQ(Moves(list), (std::vector<std::vector<int>>{{24, 29, 34, 30, 26, 21, 16, 20, 24},
                                                          {24, 20, 16, 21, 26, 30, 34, 29, 24}}));
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"19x19", "19x19"}));
    // Following the captures must leave both the king and the four men in place.
    EXPECT_EQ(b.snapshot(), before);
    for (int i = 0; i < 2; i++) {
        TestBoard played = b;
        TMoveGenerator.MakeMove(list.Moves[i], played.data());
        EXPECT_EQ(played[24], WKING);
        for (int s : {20, 21, 29, 30}) EXPECT_EQ(played[s], EMPTY) << s;
    }
}

struct CrowningCase {
    // Written without the closing 0, which the test appends before making the move.
    std::vector<int> move;
    int piece;
    int expected;
};

// White is crowned on 41 to 44 and Black on 10 to 13. Kings keep their rank when they arrive on or
// leave such a row, and men that stop short stay men.
TEST(MakeMove, CrownsOnlyMenReachingTheFarRow) {
    const CrowningCase cases[] = {
        {{14, 10}, BMAN, BKING},  {{37, 41}, WMAN, WKING},  {{39, 44}, WMAN, WKING},
        {{14, 10}, BKING, BKING}, {{37, 41}, WKING, WKING}, {{28, 24}, BMAN, BMAN},
        {{24, 28}, WMAN, WMAN},   {{41, 37}, WKING, WKING},
    };
    for (const auto& c : cases) {
        TestBoard b{{c.move[0], c.piece}};
        std::vector<int> move = c.move;
        move.push_back(0);
        TMoveGenerator.MakeMove(move.data(), b.data());
        EXPECT_EQ(b[c.move[1]], c.expected) << c.move[0] << "-" << c.move[1];
        EXPECT_EQ(b[c.move[0]], EMPTY);
    }
}

TEST(MakeMoveList, BlockedAndPiecelessSidesHaveNoMoves) {
    // A white man on 10 blocked by two black men that cannot be jumped (their landing
    // squares are occupied), and a side with no pieces at all.
    TestBoard blocked{{10, WMAN}, {14, BMAN}, {15, BMAN}, {19, BMAN}, {20, BMAN}};
    TMoveList list;
    TMoveGenerator.MakeMoveList(blocked.data(), WHITE, &list);
    EXPECT_EQ(list.NumMoves, 0);
    EXPECT_TRUE(TMoveGenerator.NoMovesLeft(blocked.data(), WHITE));
    // Black still has a step, for instance 15 to 11, so the answer depends on the side asked
    // about.
    EXPECT_FALSE(TMoveGenerator.NoMovesLeft(blocked.data(), BLACK));

    TestBoard none{{30, BMAN}};
    EXPECT_TRUE(TMoveGenerator.NoMovesLeft(none.data(), WHITE));
    TMoveGenerator.MakeMoveList(none.data(), WHITE, &list);
    EXPECT_EQ(list.NumMoves, 0);
#ifdef CORE_HAS_TESTPOS
    EXPECT_EQ(TMoveGenerator.TestPos(blocked.data(), WHITE), TEST_POS_NO_MOVE);
    EXPECT_EQ(TMoveGenerator.TestPos(none.data(), WHITE), TEST_POS_NO_MOVE);
    int board[55];
    TMoveGenerator.InitBoard(board);
    EXPECT_EQ(TMoveGenerator.TestPos(board, BLACK), TEST_POS_STEPS);
    TestBoard capture{{10, WMAN}, {28, WMAN}, {33, BMAN}};
    EXPECT_EQ(TMoveGenerator.TestPos(capture.data(), WHITE), TEST_POS_CAPTURE);
#endif
}

TEST(MakeMoveList, LeavesTheBoardAsItFoundIt) {
    TestBoard b{{24, WKING}, {20, BMAN},  {21, BMAN}, {29, BMAN},
                {30, BMAN},  {33, BKING}, {14, WMAN}, {43, BMAN}};
    for (TPlayer p : {WHITE, BLACK}) {
        const auto before = b.snapshot();
        TMoveList list;
        TMoveGenerator.MakeMoveList(b.data(), p, &list);
        EXPECT_EQ(b.snapshot(), before);
        // NoMovesLeft has to agree with an empty list for the same side.
        EXPECT_EQ(list.NumMoves == 0, TMoveGenerator.NoMovesLeft(b.data(), p));
    }
}

}  // namespace
