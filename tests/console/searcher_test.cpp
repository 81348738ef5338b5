/*
 * Checks the computer player: the static evaluation, the alpha-beta search with its counters,
 * making and undoing moves, and the report text. Most tests set up a board, run a search through
 * the shared TSearcher object, and compare the chosen move and the report, whose node and
 * evaluation counts pin down how the tree was walked. Because that object keeps its depth and
 * counters between calls, tests that need untouched counters build their own instance. Squares are
 * internal indices from 10 to 44, while reports use the public numbers 1 to 32.
 */
#include "console/searcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/movegen.h"
#include "tests/support/boards.h"

namespace {

struct SearchResult {
    std::vector<int> move;
    std::string report;
};

// The depth is set on every call because the shared searcher keeps the last one. The report is
// copied into a string, so a result stays comparable after another search has run.
SearchResult Search(int* board, TPlayer player, int depth) {
    int move[MAX_MOVE_LENGTH];
    TSearcher.SetSearchDepth(depth);
    TSearcher.GetComputerMove(board, player, move);
    return {MoveVector(move), TSearcher.GetMoveInfoStr()};
}

// The expected values fit a man at 100, a king at 130, and a score of difference + 200 *
// difference / total in integer arithmetic. Twelve men against eleven give 100 + 200 * 100 / 2300
// = 100 + 8 = 108. A king against a man gives -30 + 200 * -30 / 230 = -30 - 26 = -56. The term
// relative to the total makes an equal lead count for more as pieces leave the board. Men on both
// guard squares, 10 and 12 for White or 42 and 44 for Black, add 10 for their side.
TEST(Evaluation, MaterialTradeDownAndBackRankGuards) {
    int start[55];
    TMoveGenerator.InitBoard(start);
    TestBoard oneWhiteManShort;
    TMoveGenerator.InitBoard(oneWhiteManShort.data());
    oneWhiteManShort[22] = EMPTY;  // both back-rank guards still stand

    struct Case {
        const char* what;
        int* board;
        int forBlack;
    };
    TestBoard kingAgainstMan{{24, WKING}, {35, BMAN}};
    TestBoard guardAgainstOneMan{{10, WMAN}, {12, WMAN}, {35, BMAN}};
    TestBoard guardAgainstTwoMen{{10, WMAN}, {12, WMAN}, {34, BMAN}, {35, BMAN}};
    TestBoard guardOfKingsOnly{{10, WKING}, {12, WKING}, {34, BMAN}, {35, BMAN}};
    TestBoard blackGuard{{44, BMAN}, {42, BMAN}, {14, WMAN}, {15, WMAN}};
    const Case cases[] = {
        {"starting position", start, 0},
        {"twelve men against eleven", oneWhiteManShort.data(), 108},
        {"white king against black man", kingAgainstMan.data(), -56},
        // 200 * -100 / 300 truncates to -66; one black man leaves the guard unscored.
        {"guard against a single man", guardAgainstOneMan.data(), -166},
        {"guard against two men", guardAgainstTwoMen.data(), -10},
        // 200 * -60 / 460 truncates to -26; kings are no guard.
        {"kings on the guard squares", guardOfKingsOnly.data(), -86},
        {"black guard against two men", blackGuard.data(), 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Evaluation(c.board, BLACK), c.forBlack) << c.what;
        // The evaluation is taken from the given player's side, so swapping the player must flip
        // the sign exactly. Truncation toward zero keeps that true for the quotient.
        EXPECT_EQ(Evaluation(c.board, WHITE), -c.forBlack) << c.what;
    }
}

TEST(GetComputerMove, OnlyMoveIsPlayedWithoutSearching) {
    int start[55];
    TMoveGenerator.InitBoard(start);
    // Without this earlier search, the zero counters expected below could not show that
    // GetComputerMove resets them even when it skips the search.
    Search(start, BLACK, 3);  // leaves the counters non-zero
    ASSERT_GT(TSearcher.Nodes(), 0);

    // The man on 28 can jump 33 and land on 38. Captures are compulsory, so the free man on 10
    // adds no second move.
    TestBoard b{{10, WMAN}, {28, WMAN}, {33, BMAN}};
    const SearchResult r = Search(b.data(), WHITE, 6);
    EXPECT_EQ(r.move, (std::vector<int>{28, 33, 38}));
    EXPECT_EQ(r.report, "16x7 only move");
    EXPECT_EQ(TSearcher.Nodes(), 0);
    EXPECT_EQ(TSearcher.Evals(), 0);
    EXPECT_EQ(TSearcher.MaxPly(), 0);
}

// Either step of the black man walks into a capture; the forced reply is searched beyond the
// nominal depth, and it leaves Black without a move.
TEST(GetComputerMove, CapturesAtTheHorizonExtendTheSearch) {
    // Black can step to 28 or 29, and White on 24 jumps either man, landing on 32 or 34. Each step
    // therefore costs two nodes, four in all, and none is evaluated because Black has nothing left
    // at ply 2. That scores 2 - 10001 = -9999, shown as "lose in 1". Both steps score the same, so
    // the first one stays.
    TestBoard b{{33, BMAN}, {24, WMAN}};
    const SearchResult r = Search(b.data(), BLACK, 1);
    EXPECT_EQ(r.move, (std::vector<int>{33, 28}));
    EXPECT_EQ(r.report, "11-16  Score=lose in 1  Depth:1/2   Evals:0  Nodes:4");
}

// Black's third move (19-23) shuts in the white man on 32; the moves after it are not searched.
TEST(GetComputerMove, WinInZeroEndsTheRootLoop) {
    // The first move, 15 to 11, is evaluated at ply 1. The second, 24 to 19, lets White jump 15
    // and land on 20, which adds a node at ply 2 and the second evaluation. The third, 24 to 20,
    // fills that landing square: White is stuck at ply 1, worth 10000 to Black. That makes four
    // nodes, and the two moves of the man on 44 are never tried.
    TestBoard b{{10, WMAN}, {14, BMAN}, {15, BMAN}, {24, BMAN}, {44, BMAN}};
    const SearchResult r = Search(b.data(), BLACK, 1);
    EXPECT_EQ(r.move, (std::vector<int>{24, 20}));
    EXPECT_EQ(r.report, "19-23  Score=win in 0  Depth:1/2   Evals:2  Nodes:4");
}

// Nodes from ply 39 on are evaluated whatever depth is left, so no node reaches past the
// per-ply lists; a side without a move there still scores as lost.
TEST(AlphaBeta, DeepestPlyIsEvaluatedWhateverDepthRemains) {
    int start[55];
    TMoveGenerator.InitBoard(start);
    const struct {
        int ply;
        int depth;
        int score;
        long nodes;
        long evals;
        int maxPly;
    } cases[] = {
        {39, 5, 0, 1, 1, 39},
        // The seven replies stand at ply 39 with a ply still to go.
        {38, 2, 0, 8, 7, 39},
    };
    for (const auto& c : cases) {
        // The class and the global object share the name TSearcher, so the keyword class is needed
        // to name the type. A new instance starts its counters at zero, which matters here because
        // AlphaBeta is called directly.
        class TSearcher fresh;
        EXPECT_EQ(fresh.AlphaBeta(start, c.depth, BLACK, -INFINITY, INFINITY, c.ply), c.score)
            << c.ply;
        EXPECT_EQ(fresh.Nodes(), c.nodes) << c.ply;
        EXPECT_EQ(fresh.Evals(), c.evals) << c.ply;
        EXPECT_EQ(fresh.MaxPly(), c.maxPly) << c.ply;
    }
    class TSearcher fresh;
    // White on 10 cannot jump 14, whose landing square 18 is border, nor 15, because 20 is
    // occupied. A loss is scored as ply - 10001, here -9962, so a later loss ranks above an
    // earlier one.
    TestBoard blocked{{10, WMAN}, {14, BMAN}, {15, BMAN}, {20, BMAN}};
    EXPECT_EQ(fresh.AlphaBeta(blocked.data(), 5, WHITE, -INFINITY, INFINITY, 39), 39 - 10001);
    EXPECT_EQ(fresh.Evals(), 0);
}

// All seven opening moves evaluate to 0, so a move must score strictly better to replace the
// current best. The choice thus depends on the order of the move generator, and changing that
// order changes the game played. The root itself is not counted, hence 7 nodes.
TEST(GetComputerMove, EqualScoresKeepTheMoveGeneratedFirst) {
    int board[55];
    TMoveGenerator.InitBoard(board);
    const SearchResult black = Search(board, BLACK, 1);
    EXPECT_EQ(black.move, (std::vector<int>{32, 28}));
    EXPECT_EQ(black.report, "12-16  Score=0  Depth:1/1   Evals:7  Nodes:7");
    const SearchResult white = Search(board, WHITE, 1);
    EXPECT_EQ(white.move, (std::vector<int>{19, 23}));
    EXPECT_EQ(white.report, "24-20  Score=0  Depth:1/1   Evals:7  Nodes:7");
}

// The search is handed the caller's own board, so each move made on it has to be undone exactly.
// All 55 entries are compared, border included.
TEST(GetComputerMove, LeavesTheBoardUnchanged) {
    int start[55];
    TMoveGenerator.InitBoard(start);
    // The white king's two capture loops end on its own origin square.
    TestBoard loops{{24, WKING}, {20, BMAN}, {21, BMAN}, {29, BMAN}, {30, BMAN},
                    {44, BMAN},  {42, BMAN}, {10, WMAN}, {33, BKING}};
    TestBoard kings{{24, WKING}, {31, WKING}, {15, BKING}, {38, BKING}, {33, BMAN}, {20, WMAN}};
    struct Case {
        const char* what;
        int* board;
        TPlayer player;
        int depth;
    } cases[] = {
        {"start, Black", start, BLACK, 6},      {"start, White", start, WHITE, 5},
        {"king loops", loops.data(), WHITE, 5}, {"king loops, reply", loops.data(), BLACK, 5},
        {"kings", kings.data(), WHITE, 6},      {"kings, Black", kings.data(), BLACK, 6},
    };
    for (const Case& c : cases) {
        const std::vector<int> before(c.board, c.board + 55);
        const SearchResult r = Search(c.board, c.player, c.depth);
        EXPECT_EQ(std::vector<int>(c.board, c.board + 55), before) << c.what;
        // The chosen move is one of the legal ones.
        TMoveList list;
        TMoveGenerator.MakeMoveList(c.board, c.player, &list);
        bool legal = false;
        // Whole paths are compared rather than texts, since two different king loops can share one
        // short text.
        for (int i = 0; i < list.NumMoves; i++) legal |= MoveVector(list.Moves[i]) == r.move;
        EXPECT_TRUE(legal) << c.what;
    }
}

// Square 24 is both the first and the last entry of the move, so clearing the origin must not wipe
// out the king that lands there, and undoing must put it back. The saved array filled by MakeMove
// has to reach UndoMove together with the same move.
TEST(MakeMoveUndoMove, KingCaptureEndingOnItsOriginIsUndone) {
    TestBoard b{{24, WKING}, {20, BMAN}, {21, BMAN}, {29, BMAN}, {30, BMAN}};
    const auto before = b.snapshot();
    TMoveList list;
    TMoveGenerator.MakeMoveList(b.data(), WHITE, &list);
    ASSERT_EQ(list.NumMoves, 2);
    for (int i = 0; i < list.NumMoves; i++) {
        int saved[MAX_MOVE_LENGTH];
        TSearcher.MakeMove(b.data(), list.Moves[i], saved);
        EXPECT_EQ(b[24], WKING);
        for (int s : {20, 21, 29, 30, 16, 26, 34}) EXPECT_EQ(b[s], EMPTY) << s;
        TSearcher.UndoMove(b.data(), list.Moves[i], saved);
        EXPECT_EQ(b.snapshot(), before) << i;
    }
}

TEST(MakeMoveUndoMove, CrowningIsUndone) {
    TestBoard b{{33, WMAN}, {38, BMAN}, {39, BMAN}, {14, BMAN}};
    const auto before = b.snapshot();
    // Entries alternate between squares stood on and squares jumped, and 0 ends the move: from 33
    // over 38 to 43.
    int capture[] = {33, 38, 43, 0};
    int step[] = {14, 10, 0};
    int saved[MAX_MOVE_LENGTH];
    TSearcher.MakeMove(b.data(), capture, saved);
    EXPECT_EQ(b[43], WKING);
    EXPECT_EQ(b[38], EMPTY);
    TSearcher.UndoMove(b.data(), capture, saved);
    // The crowned piece has to come back as a man, which the move alone does not reveal.
    EXPECT_EQ(b.snapshot(), before);
    TSearcher.MakeMove(b.data(), step, saved);
    EXPECT_EQ(b[10], BKING);
    TSearcher.UndoMove(b.data(), step, saved);
    EXPECT_EQ(b.snapshot(), before);

    int copy[MAX_MOVE_LENGTH];
    TSearcher.CopyMove(copy, capture);
    EXPECT_EQ(MoveVector(copy), (std::vector<int>{33, 38, 43}));
}

// Scores beyond 9500 in either direction are shown as a distance to the end: 9501 gives 10000 -
// 9501 = 499, and -9999 gives 10000 - 9999 = 1. Exactly 9500 is still printed as a plain number,
// the same limit that IsWinOrLoseMove uses.
TEST(PrintMoveInfo, ScoreTexts) {
    class TSearcher fresh;  // counters and maximal ply still zero
    fresh.SetSearchDepth(4);
    int move[] = {34, 30, 0};
    int capture[] = {30, 25, 20, 0};
    const struct {
        int score;
        const char* text;
    } cases[] = {
        {-12, "10-14  Score=-12  Depth:4/0   Evals:0  Nodes:0"},
        {0, "10-14  Score=0  Depth:4/0   Evals:0  Nodes:0"},
        {9500, "10-14  Score=9500  Depth:4/0   Evals:0  Nodes:0"},
        {-9500, "10-14  Score=-9500  Depth:4/0   Evals:0  Nodes:0"},
        {9501, "10-14  Score=win in 499  Depth:4/0   Evals:0  Nodes:0"},
        {10000, "10-14  Score=win in 0  Depth:4/0   Evals:0  Nodes:0"},
        {9998, "10-14  Score=win in 2  Depth:4/0   Evals:0  Nodes:0"},
        {-9999, "10-14  Score=lose in 1  Depth:4/0   Evals:0  Nodes:0"},
        {-9501, "10-14  Score=lose in 499  Depth:4/0   Evals:0  Nodes:0"},
    };
    for (const auto& c : cases) {
        fresh.PrintMoveInfo(TMoveInfo{c.score, move}, false);
        EXPECT_STREQ(fresh.GetMoveInfoStr(), c.text) << c.score;
    }
    fresh.PrintMoveInfo(TMoveInfo{0, capture}, true);
    EXPECT_STREQ(fresh.GetMoveInfoStr(), "14x23 only move");
}

TEST(TSearcher, WinOrLoseScoresAndNotation) {
    EXPECT_TRUE(TSearcher.IsWinOrLoseMove(9501));
    EXPECT_TRUE(TSearcher.IsWinOrLoseMove(-9501));
    EXPECT_FALSE(TSearcher.IsWinOrLoseMove(9500));
    EXPECT_FALSE(TSearcher.IsWinOrLoseMove(-9500));
    EXPECT_EQ(TSearcher.SquareToNotation(10), 32);
    EXPECT_EQ(TSearcher.SquareToNotation(44), 1);
    // A king's loop is shortened to its first and last squares, both public square 19.
    int move[] = {24, 29, 34, 30, 26, 21, 16, 20, 24, 0};
    char out[128];
    EXPECT_STREQ(TSearcher.MoveToStr(move, out), "19x19");
}

TEST(IsOnlyMove, FillsTheMoveOnlyWhenThereIsOne) {
    int start[55];
    TMoveGenerator.InitBoard(start);
    int marker[] = {0};
    TMoveInfo info{123, marker};
    EXPECT_FALSE(TSearcher.IsOnlyMove(info, start, BLACK));
    EXPECT_EQ(info.score, 123);
    // Compares addresses: with seven moves to choose from, the info must still point at the
    // caller's marker.
    EXPECT_EQ(info.move, marker);
    TestBoard b{{33, WMAN}, {38, BMAN}, {39, BMAN}};
    EXPECT_TRUE(TSearcher.IsOnlyMove(info, b.data(), WHITE));
    EXPECT_EQ(MoveVector(info.move), (std::vector<int>{33, 38, 43}));
}

}  // namespace
