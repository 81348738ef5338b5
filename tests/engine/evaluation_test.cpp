/*
 * Pins the evaluation to exact numbers: the square weights, the board numbering, the positional
 * and material scores, and the upkeep of the material summary. Most tests set up a small board,
 * let SetBoard summarise it and compare the score with a sum worked out by hand. Others compare
 * two boards that differ in one feature, so that all shared terms cancel and a single term is
 * left.
 */
#include "engine/evaluation.h"

#include <gtest/gtest.h>

#include "core/movegen.h"
#include "engine/metrics.h"
#include "tests/engine/engine_support.h"
#include "tests/support/boards.h"

namespace {

int PosEval(TestBoard& board, TPlayer side) {
    TMaterial m = MaterialOf(board.data());
    return m.GetPosEval(side, board.data());
}

// The half turn takes square s to 54 - s and swaps the colours: a white man on 41 weighs 15, and
// so does a black man on 13.
TEST(Weights, BlackTablesAndTheirHalfTurn) {
    struct Row {
        int squares[8];
        int wking, bking, wman, bman;
    } rows[] = {
        {{10, 11, 12}, -5, -5, 0, 15},
        {{13}, 0, 0, -1, 15},
        {{14}, -5, -5, -1, -1},
        {{20, 21, 24, 25, 29, 30, 33, 34}, 5, 5, 1, 1},
        {{22, 23, 31, 32, 40}, -5, -5, -1, -1},
        {{41}, 0, 0, 15, -1},
        {{42, 43, 44}, -5, -5, 15, 0},
        {{15, 16, 17, 19, 26, 28, 35, 37}, 0, 0, 0, 0},
        {{38, 39, 18, 27, 36}, 0, 0, 0, 0},
    };
    for (const Row& r : rows)
        for (int s : r.squares) {
            // Shorter lists are filled up with zeros, and 0 is not a board square, so it ends the
            // row.
            if (s == 0) break;
            EXPECT_EQ(PositionalWeigth.weight[WKING][s], r.wking) << s;
            EXPECT_EQ(PositionalWeigth.weight[BKING][s], r.bking) << s;
            EXPECT_EQ(PositionalWeigth.weight[WMAN][s], r.wman) << s;
            EXPECT_EQ(PositionalWeigth.weight[BMAN][s], r.bman) << s;
        }
    for (int p = 0; p < 4; p++)
        for (int s = 0; s < 10; s++) EXPECT_EQ(PositionalWeigth.weight[p][s], 0);
    // Installing the values again changes nothing.
    class PositionalWeigth again;
    // The type above has to be named with the word class, because the global object of the same
    // name hides it.
    again.MiddleGameValues();
    EXPECT_EQ(std::memcmp(again.weight, PositionalWeigth.weight, sizeof again.weight), 0);
}

TEST(Metrics, RowsAndNotation) {
    // Square numbers skip 18, 27 and 36, which lie between rows and are not on the board.
    const int rows[8][4] = {{10, 11, 12, 13}, {14, 15, 16, 17}, {19, 20, 21, 22}, {23, 24, 25, 26},
                            {28, 29, 30, 31}, {32, 33, 34, 35}, {37, 38, 39, 40}, {41, 42, 43, 44}};
    for (int r = 0; r < 8; r++)
        for (int s : rows[r]) EXPECT_EQ(TMetrics.Row[s], r) << s;
    const int numbers[][2] = {{10, 32}, {13, 29}, {14, 28}, {17, 25}, {19, 24}, {26, 17},
                              {28, 16}, {35, 9},  {37, 8},  {41, 4},  {44, 1}};
    for (auto [square, number] : numbers) EXPECT_EQ(TMetrics.SquareToNotation(square), number);
    // A move is a list of squares ended by 0. A capture also lists the squares jumped: 41 over 37
    // to 33, then over 29 to 25. The text names only the two ends, 4 and 18.
    int step[] = {33, 28, 0}, capture[] = {41, 37, 33, 29, 25, 0};
    char out[16];
    EXPECT_STREQ(TMetrics.MoveToStr(step, out), "11-16");
    EXPECT_STREQ(TMetrics.MoveToStr(capture, out), "4x18");
}

TEST(Evaluation, StartingPositionScoresTwoForEitherSide) {
    TestBoard board;
    TMoveGenerator.InitBoard(board.data());
    TMaterial m = MaterialOf(board.data());
    EXPECT_EQ(m.posSum, 0);
    EXPECT_EQ(m.whiteAdvance, 12);
    EXPECT_EQ(m.blackAdvance, 12);
    EXPECT_EQ(m.whiteMen, 12);
    EXPECT_EQ(m.blackMen, 12);
    EXPECT_EQ(m.whiteKings + m.blackKings, 0);
    // The position is symmetric, so Black's view is 0 and material is level; what remains is the 2
    // added for whichever side is asked about.
    for (TPlayer side : {WHITE, BLACK})
        EXPECT_EQ(m.GetPosEval(side, board.data()) + m.GetMatEval(side), 2);
}

// Whole positional scores worked out term by term (Black's view v, then v + 2).
TEST(Evaluation, PositionalScoresOfSmallPositions) {
    struct Case {
        const char* what;
        TestBoard board;
        // Expected score for Black. In the advancement term a man counts the rows from its own
        // home side: white men on 37 and 38 give 6 each, a black man on 32 gives 7 - 5 = 2.
        int black;
    } cases[] = {
        // posSum -1, threat of the man on 37 once (-26), advancement 2 * (2 - 12) with 3 men.
        {"threat counted once", {{37, WMAN}, {38, WMAN}, {32, BMAN}}, -1 - 26 - 20 + 2},
        // 37 is blocked, so 38 is not looked at; back rank index 1 gives 3 * -1.
        {"only the first man is examined", {{37, WMAN}, {38, WMAN}, {41, BMAN}}, -1 - 24 - 3 + 2},
        // A white man on 40: needs 44 empty and no black king on 39.
        {"man on 40 free", {{40, WMAN}, {32, BMAN}}, (-1 + 1) - 26 + 2 * (2 - 6) + 2},
        {"man on 40 with king on 39",
         {{40, WMAN}, {39, BKING}, {32, BMAN}},
         (-1 + 0 + 1) + 2 * (2 - 6) + 2},
        // Black's mirror: a man on 17 with 12 and 13 empty.
        {"black threat", {{17, BMAN}, {22, WMAN}}, (0 + 1) + 26 + 2 * (6 - 2) + 2},
        // Men 42, 44 (index 10) against a full white home row (index 15): 3 * (7 - 8).
        {"back ranks",
         {{42, BMAN}, {44, BMAN}, {10, WMAN}, {11, WMAN}, {12, WMAN}, {13, WMAN}},
         1 - 3 + 2},
        // Fixed patterns, each with its partner square.
        {"23 and 19", {{23, BMAN}, {19, WMAN}}, (-1 - 0) + 5 + 2 * (4 - 2) + 2},
        {"31 and 35", {{31, WMAN}, {35, BMAN}}, (0 + 1) - 5 + 2 * (2 - 4) + 2},
        {"44 and 40", {{44, BMAN}, {40, BMAN}, {13, WKING}}, (-1 - 0) + 3 + 2 * 1 + 2 + 3 * 1},
    };
    for (Case& c : cases) {
        EXPECT_EQ(PosEval(c.board, BLACK), c.black) << c.what;
        // White gets -v + 2 where Black gets v + 2, so the two add up to 4. In the first case v is
        // -47: Black scores -45 and White 49.
        EXPECT_EQ(PosEval(c.board, WHITE), 4 - c.black) << c.what;
    }
}

// The double-corner term alone: the same kings on two corners or on two squares of equal weight.
TEST(Evaluation, WeakerKingsInDoubleCorners) {
    // Each pair of plain squares has the same king weight as the corners, -5, so the difference
    // between the two boards is the double-corner term. It appears when the side with the two
    // kings is behind 2 to 3, and is gone at equal counts or once that side has a third king. The
    // delta is in Black's view, hence -30 for White's kings.
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> others;
        int king;
        int corners[2], plain[2];
        int delta;
    } cases[] = {
        {"White ahead 3 to 2", {{20, WMAN}, {21, WMAN}, {22, WMAN}}, BKING, {10, 44}, {11, 43}, 30},
        {"three black kings",
         {{20, WMAN}, {21, WMAN}, {22, WMAN}, {23, WMAN}, {25, BKING}},
         BKING,
         {10, 44},
         {11, 43},
         0},
        {"equal counts", {{20, WMAN}, {21, WMAN}}, BKING, {10, 44}, {11, 43}, 0},
        {"Black ahead 3 to 2",
         {{32, BMAN}, {33, BMAN}, {34, BMAN}},
         WKING,
         {14, 40},
         {22, 23},
         -30},
        {"three white kings",
         {{32, BMAN}, {33, BMAN}, {34, BMAN}, {35, BMAN}, {25, WKING}},
         WKING,
         {14, 40},
         {22, 23},
         0},
    };
    for (Case& c : cases) {
        TestBoard in, out;
        for (auto [s, p] : c.others) in[s] = out[s] = p;
        for (int i = 0; i < 2; i++) {
            in[c.corners[i]] = c.king;
            out[c.plain[i]] = c.king;
        }
        EXPECT_EQ(PosEval(in, BLACK) - PosEval(out, BLACK), c.delta) << c.what;
    }
}

// One white man steps from 15 to 19 (equal weights); what it costs White by men on the board.
TEST(Evaluation, AdvancementByMenCount) {
    // Squares 10, 15 and 19 are left out: 15 and 19 belong to the stepping man. With him these
    // lists allow 12 men a side, 24 in all.
    const int whites[] = {11, 12, 13, 14, 16, 17, 20, 21, 22, 23, 24};
    const int blacks[] = {32, 33, 34, 35, 37, 38, 39, 40, 41, 42, 43, 44};
    struct Case {
        int men;
        // Change in White's score for one row forward, so a negative number is a loss: advancing
        // costs 2 with 16 men or more and gains 2 with 8 or fewer.
        int cost;
    } cases[] = {{24, -2}, {16, -2}, {15, -1}, {12, -1}, {11, 0}, {9, 0}, {8, 2}, {2, 2}};
    for (Case c : cases) {
        TestBoard before, after;
        before[15] = WMAN;
        after[19] = WMAN;
        int placed = 1;
        // Adds black and white men in turn until the count is reached. For 8 men the first three
        // rounds bring the count from 1 to 7, and the fourth adds only a black man.
        for (int i = 0; placed < c.men; i++) {
            if (i < 12) {
                before[blacks[i]] = after[blacks[i]] = BMAN;
                placed++;
            }
            // Checked again because the black man just placed may have completed the count.
            if (placed < c.men && i < 11) {
                before[whites[i]] = after[whites[i]] = WMAN;
                placed++;
            }
        }
        EXPECT_EQ(PosEval(after, WHITE) - PosEval(before, WHITE), c.cost) << c.men << " men";
    }
}

TEST(Evaluation, MaterialScores) {
    struct Case {
        int whiteKings, blackKings, whiteMen, blackMen;
        // The lead plus 250 times the lead over the total, with a man at 100 and a king at 130, in
        // whole numbers: 7500 / 230 is cut to 32, which gives 62. The same lead of one man is
        // worth more on an emptier board, 183 against 110.
        int black;
    } cases[] = {
        {1, 0, 0, 1, -62},                     // a king against a man: 30 + 7500 / 230
        {0, 0, 11, 12, 110},                   // 100 + 25000 / 2300
        {0, 0, 1, 2, 183},                     // 100 + 25000 / 300
        {0, 0, 12, 12, 0},   {0, 0, 0, 0, 0},  // nothing on the board: no division, no score
    };
    for (Case c : cases) {
        TMaterial m;
        m.whiteKings = c.whiteKings;
        m.blackKings = c.blackKings;
        m.whiteMen = c.whiteMen;
        m.blackMen = c.blackMen;
        EXPECT_EQ(m.GetMatEval(BLACK), c.black);
        EXPECT_EQ(m.GetMatEval(WHITE), -c.black);
    }
}

TEST(Evaluation, AddThenDeleteRestoresTheSummary) {
    TestBoard board;
    TMoveGenerator.InitBoard(board.data());
    const TMaterial start = MaterialOf(board.data());
    for (int piece = 0; piece <= BORDER; piece++)
        for (int s = 10; s <= 44; s++) {
            // These numbers are not board squares.
            if (s == 18 || s == 27 || s == 36) continue;
            TMaterial m = start;
            m.AddPiece(piece, s);
            // Codes above 3 are neither men nor kings, so adding one must leave the summary
            // untouched.
            if (piece > 3) {
                EXPECT_TRUE(SameMaterial(m, start)) << piece << " on " << s;
            }
            m.DeletePiece(piece, s);
            EXPECT_TRUE(SameMaterial(m, start)) << piece << " on " << s;
        }
    TMaterial m = start;
    m.AddPiece(BMAN, 14);
    EXPECT_EQ(m.blackMen, 13);
    // Square 14 is in row 1, six rows from Black's home row 7.
    EXPECT_EQ(m.blackAdvance, 12 + 6);
    EXPECT_EQ(m.posSum, -1);
    m.AddPiece(WKING, 20);
    EXPECT_EQ(m.whiteKings, 1);
    // White's weights are subtracted: the king on 20 weighs 5 and takes the sum from -1 to -6.
    EXPECT_EQ(m.posSum, -1 - 5);
}

TEST(Evaluation, SetBoardKeepsTheDoubleCorners) {
    TestBoard board{{20, WKING}};
    TMaterial m;
    // Both fields get values the board would not give: SetBoard must recompute posSum from the
    // lone king, 0 - 5, yet leave doubleCorners as it found it.
    m.doubleCorners[0] = 20;
    m.posSum = 99;
    m.SetBoard(board.data());
    EXPECT_EQ(m.doubleCorners[0], 20);
    EXPECT_EQ(m.posSum, -5);
    EXPECT_EQ(m.whiteKings, 1);
}

}  // namespace
