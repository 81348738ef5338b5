/*
 * Calls the plain alpha-beta search directly and checks its scores, its node and evaluation
 * counts, the deepest ply it reaches and the text of its report. The tests set up small positions,
 * count the material with MaterialOf and pass both to AlphaBeta, or let AlphaBeta0 start from the
 * board alone. They share the global TSearcher, whose counters run on from call to call, so a test
 * that searches twice resets the ones it wants to count afresh. Moves are zero-terminated square
 * lists that include the jumped squares.
 */
#include <gtest/gtest.h>

#include <memory>

#include "tests/engine/engine_support.h"

namespace {

class PlainSearch : public EngineTest {};

// Counts the material from scratch and adds the positional and material parts from the view of
// side, which gives the value a search should return for a leaf where that side is to move.
int StaticEval(TestBoard& board, TPlayer side) {
    TMaterial m = MaterialOf(board.data());
    return m.GetPosEval(side, board.data()) + m.GetMatEval(side);
}

TEST_F(PlainSearch, MakeAndUndoOfAKingLoopBackToItsStart) {
    TestBoard board{{24, WKING}, {20, BMAN}, {21, BMAN}, {29, BMAN}, {30, BMAN}, {44, BKING}};
    const std::vector<int> before = board.snapshot();
    // Start, jumped and landing squares alternate: 24 over 29 to 34, over 30 to 26, over 21 to 16,
    // over 20 back to 24, then the 0 that ends the list.
    int move[] = {24, 29, 34, 30, 26, 21, 16, 20, 24, 0};
    int saved[MOVE_BUFFER_LENGTH];
    TMaterial m = MaterialOf(board.data());
    TSearcher.MakeMoveAndMaterialEvaluation(board.data(), move, saved, m);
    // The start square is also the last landing square, so it has to be emptied before the king is
    // put down; in the other order the king would vanish from the board.
    EXPECT_EQ(board[24], WKING);
    for (int s : {20, 21, 29, 30, 34, 26, 16}) EXPECT_EQ(board[s], EMPTY) << s;
    EXPECT_EQ(m.blackMen, 0);
    EXPECT_EQ(m.blackKings, 1);
    EXPECT_EQ(m.whiteKings, 1);
    // The counts updated during the move must equal a fresh count of the resulting board, or the
    // error would be carried into later evaluations.
    EXPECT_TRUE(SameMaterial(m, MaterialOf(board.data())));
    TSearcher.UndoMove(board.data(), move, saved);
    EXPECT_EQ(board.snapshot(), before);
}

TEST_F(PlainSearch, HorizonNodeWithoutMovesIsLostWithoutEvaluation) {
    // A white man on the far row cannot move; Black has a man far away.
    TestBoard board{{41, WMAN}, {10, BMAN}};
    TMaterial m = MaterialOf(board.data());
    for (int depth : {0, 5, 9, 20}) {
        TSearcher.evals = 0;
        // A side without a move scores ply - 10001, here 3 - 10001 = -9998, so a loss further from
        // the root is less bad. The depth left plays no part in it.
        EXPECT_EQ(TSearcher.AlphaBeta(board.data(), depth, WHITE, -10000, 10000, 3, m), 3 - 10001)
            << depth;
        EXPECT_EQ(TSearcher.evals, 0);
    }
}

TEST_F(PlainSearch, QuietHorizonNodeIsEvaluated) {
    TestBoard board;
    TMoveGenerator.InitBoard(board.data());
    TMaterial m = MaterialOf(board.data());
    // A remaining depth of 5 already counts as the horizon: the start position is scored at once,
    // with one node, one evaluation and no children.
    EXPECT_EQ(TSearcher.AlphaBeta(board.data(), 5, BLACK, -10000, 10000, 1, m), 2);
    EXPECT_EQ(TSearcher.evals, 1);
    EXPECT_EQ(TSearcher.nodes, 1);
    EXPECT_EQ(TSearcher.maxPly, 1);
}

// White takes 19x29, Black retakes 33x25, and White could take again at ply 49, where the
// per-ply storage ends and the position is evaluated although a capture is pending.
TEST_F(PlainSearch, CaptureExtensionRunsUpToPly49) {
    // The men on 37 and 17 keep both captures single. White on 29 cannot go on over 33 because 37
    // is occupied, and Black on 25 cannot go on over 21 because 17 is.
    TestBoard board{{19, WMAN}, {21, WMAN}, {17, WMAN}, {24, BMAN}, {33, BMAN}, {37, BMAN}};
    TestBoard after = board;
    int first[] = {19, 24, 29, 0}, second[] = {33, 29, 25, 0};
    TMoveGenerator.MakeMove(first, after.data());
    TMoveGenerator.MakeMove(second, after.data());
    ASSERT_EQ(TMoveGenerator.TestPos(after.data(), WHITE), TEST_POS_CAPTURE);

    const std::vector<int> before = board.snapshot();
    TMaterial m = MaterialOf(board.data());
    // Depth 0 is extended while a capture is pending: ply 47 is White's capture, 48 Black's, and
    // 49 the evaluated position, which makes three nodes and one evaluation.
    const int v = TSearcher.AlphaBeta(board.data(), 0, WHITE, -10000, 10000, 47, m);
    // Two plies negate the score twice, so the leaf's value for White comes back with its sign
    // unchanged.
    EXPECT_EQ(v, StaticEval(after, WHITE));
    EXPECT_EQ(TSearcher.maxPly, 49);
    EXPECT_EQ(TSearcher.nodes, 3);
    EXPECT_EQ(TSearcher.evals, 1);
    EXPECT_EQ(board.snapshot(), before);

    // Started earlier, the same chain is searched to its end: no capture is left after
    // White's second capture, so Black's quiet reply is evaluated two plies further on.
    TSearcher.maxPly = 0;
    TSearcher.AlphaBeta(board.data(), 0, WHITE, -10000, 10000, 10, m);
    // From ply 10 the three captures 19x29, 33x25 and 21x29 lead to ply 13.
    EXPECT_EQ(TSearcher.maxPly, 13);
}

TEST_F(PlainSearch, DeepestPlyIsEvaluatedWhateverTheDepth) {
    TestBoard board;
    TMoveGenerator.InitBoard(board.data());
    TMaterial m = MaterialOf(board.data());
    // Ply 49 overrides the 200 of depth still left, so the node is scored like any leaf.
    EXPECT_EQ(TSearcher.AlphaBeta(board.data(), 200, BLACK, -10000, 10000, 49, m), 2);
    EXPECT_EQ(TSearcher.nodes, 1);
    EXPECT_EQ(TSearcher.maxPly, 49);
    // One ply earlier the children are the ones evaluated.
    TSearcher.nodes = 0;
    TSearcher.AlphaBeta(board.data(), 200, BLACK, -10000, 10000, 48, m);
    // The node itself and Black's seven opening moves. With the window fully open no score cuts
    // the loop short, so all seven children are visited.
    EXPECT_EQ(TSearcher.nodes, 1 + 7);
    EXPECT_EQ(TSearcher.maxPly, 49);
}

TEST_F(PlainSearch, WinInZeroEndsTheRootLoop) {
    // Both captures take Black's last piece; the first one listed is played and the second
    // is not searched.
    TestBoard board{{28, WMAN}, {29, WMAN}, {33, BMAN}};
    TMoveInfo info = TSearcher.AlphaBeta0(board.data(), 20, WHITE);
    // Black has no piece left at ply 1 and scores 1 - 10001 = -10000, which the root negates. No
    // move can score higher, so the loop may stop there.
    EXPECT_EQ(info.score, 10000);
    EXPECT_EQ(MoveVector(info.move), (std::vector<int>{28, 33, 38}));
    EXPECT_FALSE(info.interrupted);
    EXPECT_EQ(TSearcher.nodes, 1);
    // The report reads the iteration depth from the searcher, so the test sets it by hand; the 1
    // after the slash is maxPly.
    TSearcher.iterDepth = 2;
    TSearcher.PrintMoveInfo(info, false);
    EXPECT_STREQ(TSearcher.moveInfoStr, "16x7  Score=win in 0  Depth:2/1  0 sec  Evals:0  Nodes:1");

    // A blocking step is found after two other king moves.
    TestBoard block{{15, WKING}, {14, BMAN}};
    info = TSearcher.AlphaBeta0(block.data(), 20, WHITE);
    EXPECT_EQ(info.score, 10000);
    // The man on 14 can step only to 10. With the king standing there Black has no move, which
    // counts as a win just as taking the last piece does.
    EXPECT_EQ(MoveVector(info.move), (std::vector<int>{15, 10}));
}

TEST_F(PlainSearch, RootSearchLeavesTheBoardAsItWas) {
    // The king can take all four men in one circular capture and end where it started, the hardest
    // case for restoring the board.
    TestBoard loop{{24, WKING}, {20, BMAN}, {21, BMAN}, {29, BMAN}, {30, BMAN}};
    TestBoard busy{{24, WKING}, {20, BMAN},  {21, BMAN},  {29, BMAN}, {30, BMAN},
                   {10, WMAN},  {13, WKING}, {41, BKING}, {43, BMAN}, {39, BMAN}};
    TestBoard start;
    TMoveGenerator.InitBoard(start.data());
    struct Case {
        TestBoard* board;
        TPlayer side;
        int depth;
    } cases[] = {{std::addressof(loop), WHITE, 20},
                 {std::addressof(busy), WHITE, 60},
                 {std::addressof(busy), BLACK, 60},
                 {std::addressof(start), BLACK, 60}};
    for (Case c : cases) {
        // The snapshot is taken anew for each case because the busy board is searched twice, once
        // for each side.
        const std::vector<int> before = c.board->snapshot();
        TMoveInfo info = TSearcher.AlphaBeta0(c.board->data(), c.depth, c.side);
        EXPECT_EQ(c.board->snapshot(), before);
        EXPECT_GE(info.score, -10000);
        EXPECT_LE(info.score, 10000);
    }
    TMoveInfo info = TSearcher.AlphaBeta0(loop.data(), 20, WHITE);
    // Start and end are the same square, so the move text names 19 twice; the score is 10000
    // because Black has no piece left.
    EXPECT_EQ(MoveText(info.move), "19x19");
    EXPECT_EQ(info.score, 10000);
}

TEST_F(PlainSearch, ReportText) {
    int move[] = {37, 33, 0};  // 8-11
    int capture[] = {32, 28, 24, 0};
    TSearcher.iterDepth = 9;
    TSearcher.maxPly = 14;
    TSearcher.evals = 100;
    TSearcher.nodes = 200;
    struct Case {
        // Above 9500 in size a score is shown as a distance, 10000 minus its absolute value: 9998
        // gives "win in 2" and -9501 "lose in 499". Exactly 9500 or -9500 is still printed as a
        // number.
        int score;
        // Seconds are printed with two significant digits, so 12.3 becomes 12 and 123 becomes
        // 1.2e+02.
        float seconds;
        const char* text;
    } cases[] = {
        {12, 0.5f, "8-11  Score=12  Depth:9/14  0.5 sec  Evals:100  Nodes:200"},
        {9998, 0.25f, "8-11  Score=win in 2  Depth:9/14  0.25 sec  Evals:100  Nodes:200"},
        {-9997, 12.3f, "8-11  Score=lose in 3  Depth:9/14  12 sec  Evals:100  Nodes:200"},
        {9501, 123.0f, "8-11  Score=win in 499  Depth:9/14  1.2e+02 sec  Evals:100  Nodes:200"},
        {9500, 0.0f, "8-11  Score=9500  Depth:9/14  0 sec  Evals:100  Nodes:200"},
        {-9500, 0.056f, "8-11  Score=-9500  Depth:9/14  0.056 sec  Evals:100  Nodes:200"},
        {-9501, 3.0f, "8-11  Score=lose in 499  Depth:9/14  3 sec  Evals:100  Nodes:200"},
        {10000, 0.00001f, "8-11  Score=win in 0  Depth:9/14  1e-05 sec  Evals:100  Nodes:200"},
    };
    for (Case c : cases) {
        TSearcher.PrintMoveInfo(TMoveInfo{c.score, move, false, c.seconds}, false);
        EXPECT_STREQ(TSearcher.moveInfoStr, c.text);
    }
    // With the last argument true the text is just the move and "only move"; score, depth and
    // counters are left out.
    TSearcher.PrintMoveInfo(TMoveInfo{5, capture, false, 1.0f}, true);
    EXPECT_STREQ(TSearcher.moveInfoStr, "12x19 only move");

    // The longest report still fits.
    TSearcher.evals = TSearcher.nodes = 9223372036854775807LL;
    TSearcher.PrintMoveInfo(TMoveInfo{-9999, capture, false, 123456.0f}, false);
    // Both counters are at the 64-bit maximum of 19 digits. The length must stay strictly below
    // the array size to leave room for the terminating zero.
    EXPECT_LT(std::strlen(TSearcher.moveInfoStr), sizeof TSearcher.moveInfoStr);
    EXPECT_EQ(std::string(TSearcher.moveInfoStr).substr(0, 22), "12x19  Score=lose in 1");
}

}  // namespace
