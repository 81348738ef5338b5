/*
 * Holds the bitboard move generator against the older array-based rules core, which serves as the
 * reference. ExpectCoresList does the main work: it converts a core position, generates moves on
 * both sides, brings them into one form and compares them, then checks the quick queries against
 * the same list. Named corner cases pin down the expected moves by their texts as well, so that an
 * error shared by both generators would show. Random games and random placements then widen the
 * comparison.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "strong/bitmovegen.h"
#include "strong/bitmovetext.h"
#include "tests/strong/core_positions.h"
#include "tests/support/boards.h"

namespace strong {
namespace {

// The list in the core's form, sorted: the generators list the same moves in orders of their own.
std::vector<std::vector<int>> AsCoreMoves(const Position& p, const MoveList& list) {
    std::vector<std::vector<int>> moves;
    for (const Move& move : list) {
        int squares[2 * kSquares + 2];
        // CoreMove writes the squares of the move into the buffer and returns how many there are;
        // only that many are copied, as the rest of the array is uninitialised.
        const int n = CoreMove(p, move, squares, 2 * kSquares + 2);
        moves.emplace_back(squares, squares + n);
    }
    std::sort(moves.begin(), moves.end());
    return moves;
}

// The core's moves, as many times as the core lists each, and the queries in agreement with
// the list.
void ExpectCoresList(const TPosition& core) {
    const Position p = Position::FromCore(core);
    MoveList list;
    GenerateMoves(p, list);
    auto expected = CoreMoves(core);
    std::sort(expected.begin(), expected.end());
    // Both lists are sorted but not stripped of repeats, so a move listed once too often fails
    // just like a missing one.
    EXPECT_EQ(AsCoreMoves(p, list), expected) << FormatFen(core);
    EXPECT_EQ(CountMoves(p), list.size) << FormatFen(core);
    // The core's functions take a board they could write to, while core is const, so they are
    // given a copy.
    TPosition copy = core;
    EXPECT_EQ(HasMoves(p), !TMoveGenerator.NoMovesLeft(copy.Board, copy.Turn)) << FormatFen(core);
    EXPECT_EQ(HasCapture(p), list.IsCapture()) << FormatFen(core);
    EXPECT_EQ(HasCapture(p), TMoveGenerator.TestPos(copy.Board, copy.Turn) == 1) << FormatFen(core);
    // Routes are numbered among the earlier moves with the same squares and captures.
    for (const Move& move : list) {
        // Compares everything except the route, which is the number being checked.
        const auto same = [&](const Move& m) {
            return m.from == move.from && m.to == move.to && m.captured == move.captured;
        };
        // The loop variable must be a reference: its address then marks the move's own place in
        // the list, and the count covers the moves before it. For a king's two loops over the same
        // four men it gives 0, then 1.
        EXPECT_EQ(std::count_if(list.begin(), &move, same), move.route) << FormatFen(core);
    }
}

// Squares here use the core's internal numbering, not the board's 1 to 32. In the cases below,
// internal 33 is square 11, 43 is square 2 and 24 is square 19.
TPosition OnBoard(TestBoard board, TPlayer side) {
    TPosition p;
    p.Set(board.data(), side);
    return p;
}

// The texts of the moves, sorted.
std::vector<std::string> Texts(const Position& p) {
    MoveList list;
    GenerateMoves(p, list);
    std::vector<std::string> texts;
    for (const Move& move : list) texts.push_back(MoveText(p, move));
    std::sort(texts.begin(), texts.end());
    return texts;
}

TEST(GenerateMoves, StartingMoves) {
    Position p = Position::Start();
    EXPECT_EQ(Texts(p), (std::vector<std::string>{"10-14", "10-15", "11-15", "11-16", "12-16",
                                                  "9-13", "9-14"}));
    p.side = WHITE;
    // The key depends on the side to move, so after changing the side by hand it has to be
    // computed again to match the position.
    p.key = p.ComputeKey();
    EXPECT_EQ(Texts(p), (std::vector<std::string>{"21-17", "22-17", "22-18", "23-18", "23-19",
                                                  "24-19", "24-20"}));
}

// The rules' corner cases: each gives the core's list and the moves named here (sorted).
TEST(GenerateMoves, RulesCornerCases) {
    const struct {
        const char* what;
        TPosition position;
        std::vector<std::string> texts;
    } cases[] = {
        {"a capture takes the place of plain moves found earlier",
         OnBoard({{10, WMAN}, {28, WMAN}, {33, BMAN}}, WHITE),
         {"16x7"}},
        {"a man stops on the far row",
         OnBoard({{33, WMAN}, {38, BMAN}, {39, BMAN}}, WHITE),
         {"11x2"}},
        {"a king goes on where a man stops",
         OnBoard({{33, WKING}, {38, BMAN}, {39, BMAN}}, WHITE),
         {"11x2x9"}},
        {"a king's two loops, one per direction",
         OnBoard({{24, WKING}, {20, BMAN}, {21, BMAN}, {29, BMAN}, {30, BMAN}}, WHITE),
         {"19x10x17x26x19", "19x26x17x10x19"}},
        {"a black king's loops",
         OnBoard({{24, BKING}, {20, WMAN}, {21, WMAN}, {29, WMAN}, {30, WMAN}}, BLACK),
         {"19x10x17x26x19", "19x26x17x10x19"}},
        {"blocked men have no move",
         OnBoard({{10, WMAN}, {14, BMAN}, {15, BMAN}, {19, BMAN}, {20, BMAN}}, WHITE),
         {}},
        {"no pieces, no moves", OnBoard({{30, BMAN}}, WHITE), {}},
        {"a forced capture", CorePosition("W:W16,32:B11"), {"16x7"}},
        {"two king loops",
         CorePosition("W:WK19:B14,15,22,23"),
         {"19x10x17x26x19", "19x26x17x10x19"}},
        {"a king steps every way", CorePosition("W:WK18:B1"), {"18-14", "18-15", "18-22", "18-23"}},
        {"a black king too", CorePosition("B:W32:BK18"), {"18-14", "18-15", "18-22", "18-23"}},
        {"men step forward only", CorePosition("W:W18:B1"), {"18-14", "18-15"}},
        {"a black man steps onto the crowning row", CorePosition("B:W5:B27"), {"27-31", "27-32"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Compares with the core first, then with the texts written out here, which do not depend
        // on either generator.
        ExpectCoresList(c.position);
        EXPECT_EQ(Texts(Position::FromCore(c.position)), c.texts);
    }
}

// Routes taking the same pieces are numbered in the order the core lists them, which follows
// each colour's direction order.
TEST(GenerateMoves, RoutesNumberedInTheCoresOrder) {
    for (const TPosition& core :
         {OnBoard({{24, WKING}, {20, BMAN}, {21, BMAN}, {29, BMAN}, {30, BMAN}}, WHITE),
          OnBoard({{24, BKING}, {20, WMAN}, {21, WMAN}, {29, WMAN}, {30, WMAN}}, BLACK)}) {
        const Position p = Position::FromCore(core);
        MoveList list;
        GenerateMoves(p, list);
        // Both moves take the same four men and end where they began, so they differ in route
        // alone. With exactly two in the list, the route is directly an index into the core's
        // unsorted list.
        ASSERT_EQ(list.size, 2);
        const auto coreMoves = CoreMoves(core);
        for (const Move& move : list) {
            int squares[2 * kSquares + 2];
            const int n = CoreMove(p, move, squares, 2 * kSquares + 2);
            EXPECT_EQ(std::vector<int>(squares, squares + n), coreMoves[move.route]);
        }
    }
}

TEST(GenerateMoves, CrownsOnlyWhereTheMoveEnds) {
    const TPosition core = OnBoard({{33, WMAN}, {38, BMAN}, {39, BMAN}}, WHITE);
    Position p = Position::FromCore(core);
    MoveList list;
    GenerateMoves(p, list);
    ASSERT_EQ(list.size, 1);
    p.Play(list[0]);
    // The man jumps from 33 over 38 to 43 and is crowned there. The man on 39 survives: a king
    // could go on over it to 35, but the new king's move has already ended.
    EXPECT_EQ(p.Kings(WHITE), Bit(SquareOfInternal(43)));
    EXPECT_EQ(p.pieces[BLACK], Bit(SquareOfInternal(39)));
}

TEST(GenerateMoves, CoresListsOnRandomGames) {
    // The fixed seed repeats the same games on each run, so a failure can be reproduced. At most
    // 60 * 200 = 12000 positions are compared.
    for (const TPosition& core : RandomGamePositions(1, 60, 200)) ExpectCoresList(core);
}

TEST(GenerateMoves, CoresListsOnRandomPlacementsWithKings) {
    // Placements reach boards that play rarely gives, such as many kings at once. A piece that
    // would fall on an occupied square or a man on its crowning row is skipped, so a side can even
    // be left with nothing.
    for (const TPosition& core : RandomPlacements(2, 3000)) ExpectCoresList(core);
}

}  // namespace
}  // namespace strong
