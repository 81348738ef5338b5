/*
 * Holds the bitboard move texts and the text matching to the core's own functions, which serve as
 * the reference. Each sampled TPosition has its moves generated twice, by the core's generator and
 * by GenerateMoves on the converted Position; FindCoreMove then ties a core move to its
 * counterpart, and only after that are texts or match results compared. The other tests use fixed
 * positions for moves that do not belong, for the output's capacity and for two captures that
 * share start and end.
 */
#include "core/movetext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "strong/bitmovegen.h"
#include "strong/bitmovetext.h"
#include "tests/strong/core_positions.h"

namespace strong {
namespace {

// The fixed position is added by hand because its king on 19 has two loops that both end on 19, a
// case the random positions need not contain.
std::vector<TPosition> SamplePositions() {
    std::vector<TPosition> positions = RandomGamePositions(21, 20, 150);
    const std::vector<TPosition> placed = RandomPlacements(22, 400);
    positions.insert(positions.end(), placed.begin(), placed.end());
    positions.push_back(CorePosition("W:WK19:B14,15,22,23"));
    return positions;
}

// Each core move is found as one move of the list, a different one for each, with the core's
// texts.
TEST(MoveText, TheCoresTextsAndMoves) {
    for (const TPosition& core : SamplePositions()) {
        TPosition copy = core;
        TMoveList coreList;
        TMoveGenerator.MakeMoveList(copy.Board, copy.Turn, &coreList);
        const Position p = Position::FromCore(core);
        MoveList list;
        GenerateMoves(p, list);
        ASSERT_EQ(list.size, coreList.NumMoves) << FormatFen(core);
        // The two lists may differ in order. With equal sizes and a slot that may be claimed once,
        // getting through the loop proves a one-to-one match.
        std::vector<bool> taken(size_t(list.size), false);
        for (int i = 0; i < coreList.NumMoves; i++) {
            const int* coreMove = coreList.Moves[i];
            Move found{};
            ASSERT_TRUE(FindCoreMove(p, list, coreMove, &found))
                << FormatFen(core) << " " << FullMoveText(coreMove);
            // A move missing from the list gives index list.size, which the next check stops
            // before taken is read out of range.
            const size_t index = size_t(std::find(list.begin(), list.end(), found) - list.begin());
            ASSERT_LT(index, taken.size());
            EXPECT_FALSE(taken[index]) << FormatFen(core) << " " << FullMoveText(coreMove);
            taken[index] = true;
            char shortText[32];
            EXPECT_EQ(MoveText(p, found), FullMoveText(coreMove)) << FormatFen(core);
            EXPECT_EQ(ShortMoveText(found), FormatMove(coreMove, shortText));
        }
    }
}

TEST(MoveText, MovesNotOfThePosition) {
    const Position p = Position::Start();
    MoveList list;
    GenerateMoves(p, list);
    // The fields are the captured set, from, to and route. Squares are bit indices, and index s is
    // public square 32 - s, so 8 to 12 reads 24-20.
    const Move notMoves[] = {
        {0, 8, 12, 0},         // 24-20 is White's
        {0, 20, 17, 0},        // 12-15 is no step
        {0, 21, 13, 0},        // 11-19: 19 is not a neighbour of 11
        {Bit(16), 20, 12, 0},  // no piece on 16 to jump
        {Bit(16) | Bit(17), 21, 16, 0},
        {0, 40, 16, 0},  // squares off the board
        {Bit(16), 21, 200, 0},
    };
    for (const Move& move : notMoves) {
        // Filled with sevens so that the zero seen in squares[0] must have been written by
        // CoreMove, even though it refused the move.
        int squares[8] = {7, 7, 7};
        EXPECT_EQ(CoreMove(p, move, squares, 8), 0) << ShortMoveText(move);
        EXPECT_EQ(squares[0], 0);
        EXPECT_EQ(MoveText(p, move), "") << ShortMoveText(move);
    }
    // Core moves are lists of squares ended by a zero; the last one has a start and no
    // destination.
    const int plainCoreMoves[][4] = {{22, 26, 0}, {33, 25, 0}, {32, 28, 24, 0}, {33, 0}};
    for (const auto& coreMove : plainCoreMoves) {
        Move found{};
        EXPECT_FALSE(FindCoreMove(p, list, coreMove, &found)) << coreMove[0];
    }
}

TEST(MoveText, CoreMoveKeepsToTheCapacity) {
    const Position p = Position::FromCore(CorePosition("W:WK19:B14,15,22,23"));
    MoveList list;
    GenerateMoves(p, list);
    ASSERT_EQ(list.size, 2);
    // A loop such as 19x10x17x26x19 has five stops and four jumped men, nine squares in all. The
    // closing zero needs a tenth place, so a capacity of 9 yields 0.
    int squares[10];
    EXPECT_EQ(CoreMove(p, list[0], squares, 9), 0);
    EXPECT_EQ(CoreMove(p, list[0], squares, 10), 9);
    EXPECT_EQ(squares[9], 0);
}

// Text read as the core's MatchMove reads it, on the same lists.
TEST(MatchMoveText, AgreesWithTheCore) {
    // No expected results are listed, since the core's answer is the expectation. The last text is
    // a chain of 33 numbers.
    const char* fixed[] = {
        "",
        "11",
        "11-",
        "-15",
        "11--15",
        "11-15-19",
        "11x15-19",
        "0-4",
        "33-28",
        "a-b",
        "11 15",
        "011-015",
        "11_15",
        "x11x15",
        "11-15x",
        "19x19",
        "19x10x17x26x19",
        "19x26x17x10x19",
        "19x10x17",
        "19x10",
        "1-2",
        "32x1",
        "01-05",
        "1x2x3x4x5x6x7x8x9x10x11x12x13x14x15x16x17x18x19x20x21x22x23x24x25x26x27x28x29x30x31x32x1"};
    for (const TPosition& core : SamplePositions()) {
        TPosition copy = core;
        TMoveList coreList;
        TMoveGenerator.MakeMoveList(copy.Board, copy.Turn, &coreList);
        const Position p = Position::FromCore(core);
        MoveList list;
        GenerateMoves(p, list);
        std::vector<std::string> texts(std::begin(fixed), std::end(fixed));
        for (int i = 0; i < coreList.NumMoves; i++) {
            char shortText[32];
            texts.push_back(FullMoveText(coreList.Moves[i]));
            texts.push_back(FormatMove(coreList.Moves[i], shortText));
            // A real short text with a stray separator at its end, so the near miss changes with
            // each position.
            texts.push_back(texts.back() + "x");
        }
        for (const std::string& text : texts) {
            int* coreFound = nullptr;
            // Both counts start at -1, so a function that leaves its count unwritten differs from
            // one that sets it.
            int coreMatches = -1, matches = -1;
            const TMoveMatch expected = MatchMove(text, coreList, &coreFound, &coreMatches);
            Move found{};
            EXPECT_EQ(MatchMoveText(text, p, list, &found, &matches), expected)
                << FormatFen(core) << " '" << text << "'";
            EXPECT_EQ(matches, coreMatches) << FormatFen(core) << " '" << text << "'";
            // Without a Found result there is no single move to compare, only the verdict and the
            // count checked above.
            if (expected != TMoveMatch::Found) continue;
            Move expectedMove{};
            ASSERT_TRUE(FindCoreMove(p, list, coreFound, &expectedMove));
            EXPECT_EQ(found, expectedMove) << FormatFen(core) << " '" << text << "'";
        }
    }
}

TEST(MatchMoveText, TwoLoopsByTheirFullTextOnly) {
    const Position p = Position::FromCore(CorePosition("W:WK19:B14,15,22,23"));
    MoveList list;
    GenerateMoves(p, list);
    Move move{};
    int matches = 0;
    EXPECT_EQ(MatchMoveText("19x19", p, list, &move, &matches), TMoveMatch::Ambiguous);
    EXPECT_EQ(matches, 2);
    ASSERT_EQ(MatchMoveText("19x10x17x26x19", p, list, &move), TMoveMatch::Found);
    // Both loops start and end on 19 and take the same four men, so route is what tells them
    // apart: 0 by way of 10, 1 by way of 26.
    EXPECT_EQ(move.route, 0);
    ASSERT_EQ(MatchMoveText("19x26x17x10x19", p, list, &move), TMoveMatch::Found);
    EXPECT_EQ(move.route, 1);
}

}  // namespace
}  // namespace strong
