/*
 * Checks Play against boards written out by hand, then the saved make and its undo against Play. A
 * move is a list of squares ended by 0, naming the start, then each jumped and each landing square
 * in turn, and the tests use that layout to work out which pieces a move lifts. Whole boards are
 * compared, so a stray write outside the move shows as well.
 */
#include "core/position.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/movegen.h"
#include "tests/support/boards.h"

namespace {

std::vector<int> Snapshot(const TPosition& p) {
    return std::vector<int>(p.Board, p.Board + BOARD_SIZE);
}

struct PlayCase {
    const char* name;
    TestBoard board;
    TPlayer turn;
    std::vector<int> move;  // without its 0
    TestBoard after;
};

TEST(Position, PlayAppliesTheMoveAndPassesTheTurn) {
    // A capture lists the jumped squares too: 32, 28, 24, 19, 14 takes the men on 28 and 19. Black
    // crowns on 10 to 13 and White on 41 to 44, so a black man stopping on 14 stays a man.
    const PlayCase cases[] = {
        {"step", TestBoard{{33, BMAN}}, BLACK, {33, 28}, TestBoard{{28, BMAN}}},
        {"black man crowned", TestBoard{{14, BMAN}}, BLACK, {14, 10}, TestBoard{{10, BKING}}},
        {"white capture crowned",
         TestBoard{{33, WMAN}, {38, BMAN}, {39, BMAN}},
         WHITE,
         {33, 38, 43},
         TestBoard{{43, WKING}, {39, BMAN}}},
        {"king stays a king", TestBoard{{15, BKING}}, BLACK, {15, 10}, TestBoard{{10, BKING}}},
        {"double capture short of the back row",
         TestBoard{{32, BMAN}, {28, WMAN}, {19, WMAN}},
         BLACK,
         {32, 28, 24, 19, 14},
         TestBoard{{14, BMAN}}},
        {"king capture ending on its origin",
         TestBoard{{24, WKING}, {20, BMAN}, {21, BMAN}, {29, BMAN}, {30, BMAN}},
         WHITE,
         {24, 29, 34, 30, 26, 21, 16, 20, 24},
         TestBoard{{24, WKING}}},
    };
    for (const PlayCase& c : cases) {
        TestBoard start = c.board;
        TPosition p;
        p.Set(start.data(), c.turn);
        std::vector<int> move = c.move;
        move.push_back(0);
        p.Play(move.data());
        EXPECT_EQ(Snapshot(p), c.after.snapshot()) << c.name;
        EXPECT_EQ(p.Turn, Other(c.turn)) << c.name;
    }
}

// What a make reports.
struct TRecordingWatch {
    // Both lists keep the order of the calls, so the comparison below also demands that pieces are
    // lifted in path order.
    std::vector<std::pair<int, int>> lifted;
    std::vector<std::pair<int, int>> put;
    void Lifted(int piece, int square) { lifted.emplace_back(piece, square); }
    void Put(int piece, int square) { put.emplace_back(piece, square); }
};

// Every legal move along a fixed walk through a game (the walk takes a different move each
// ply so that captures, crownings and kings come up): a saved make plays what Play plays,
// reports every piece it lifts and the one it puts down, and its undo restores the position.
TEST(Position, MakeAndUndoOfEveryMoveAlongAGame) {
    TPosition game;
    TMoveGenerator.InitBoard(game.Board);
    game.Turn = BLACK;
    TMoveList list;
    int saved[SEQUENCE_LENGTH];
    int checked = 0;
    for (int ply = 0; ply < 120; ply++) {
        TMoveGenerator.MakeMoveList(game.Board, game.Turn, &list);
        // Stopping here also keeps the remainder at the end of the loop from dividing by zero.
        if (list.NumMoves == 0) break;
        for (int i = 0; i < list.NumMoves; i++) {
            const int* move = list.Moves[i];
            TPosition played = game;
            played.Play(move);

            TPosition made = game;
            MakeSavedMove(made.Board, move, saved);
            made.Turn = Other(made.Turn);
            ASSERT_EQ(Snapshot(made), Snapshot(played)) << ply << ":" << i;
            // Each entry must be the square's content before the move, so a capture that ends on
            // its origin needs the moving piece in both entries for that square.
            for (int k = 0; move[k] != 0; k++) ASSERT_EQ(saved[k], game.Board[move[k]]);
            UndoSavedMove(made.Board, move, saved);
            made.Turn = Other(made.Turn);
            ASSERT_EQ(Snapshot(made), Snapshot(game)) << ply << ":" << i;

            int board[BOARD_SIZE];
            CopyBoard(board, game.Board);
            TRecordingWatch watch;
            MakeSavedMove(board, move, saved, watch);
            std::vector<std::pair<int, int>> pieces;
            for (int k = 0; move[k] != 0; k++)
                if (IsPiece(game.Board[move[k]])) pieces.emplace_back(game.Board[move[k]], move[k]);
            EXPECT_EQ(watch.lifted, pieces);
            // The expected piece is read after the make, so a man that crowns has to be reported
            // as a king.
            const int d = MoveDestination(move);
            EXPECT_EQ(watch.put, (std::vector<std::pair<int, int>>{{board[d], d}}));
            checked++;
        }
        // With 8 moves at ply 3 this plays move 21 % 8 = 5.
        game.Play(list.Moves[(ply * 7) % list.NumMoves]);
    }
    EXPECT_GT(checked, 200);
}

TEST(Position, ClearAndCopyBoard) {
    int board[BOARD_SIZE];
    // The array starts uninitialised, so ClearBoard has to write the border squares as well as the
    // playing squares.
    ClearBoard(board);
    EXPECT_EQ(std::vector<int>(board, board + BOARD_SIZE), TestBoard().snapshot());
    TestBoard b{{24, WKING}, {33, BMAN}};
    int copy[BOARD_SIZE];
    CopyBoard(copy, b.data());
    EXPECT_EQ(std::vector<int>(copy, copy + BOARD_SIZE), b.snapshot());
}

TEST(CopyMoveWithin, CutsAMoveLongerThanTheBuffer) {
    const int move[] = {24, 29, 34, 30, 26, 21, 16, 20, 24, 0};
    const struct {
        // Counts the closing 0: a capacity of 4 leaves room for three squares, a capacity of 1 for
        // the 0 alone.
        int capacity;
        std::vector<int> copied;
    } cases[] = {
        {10, {24, 29, 34, 30, 26, 21, 16, 20, 24}},
        {32, {24, 29, 34, 30, 26, 21, 16, 20, 24}},
        {4, {24, 29, 34}},
        {1, {}},
    };
    for (const auto& c : cases) {
        // Longer than the largest capacity, so that out[32] exists and can show a write past the
        // end.
        int out[40];
        for (int& v : out) v = -1;
        CopyMoveWithin(out, move, c.capacity);
        EXPECT_EQ(MoveVector(out), c.copied) << c.capacity;
        EXPECT_EQ(out[c.copied.size()], 0) << c.capacity;
        EXPECT_EQ(out[c.capacity], -1) << c.capacity;
    }
}

}  // namespace
