// Keys and material follow every legal move exactly as a fresh computation from the new board.
#include <gtest/gtest.h>

#include <random>

#include "tests/engine/engine_support.h"

namespace {

// Totals added up over many calls, so that a test can prove its positions really reached the rare
// kinds of move.
struct Coverage {
    int moves = 0;
    int kingCapturesOverTheStart = 0;
    int crowningCaptures = 0;
    int crowningSteps = 0;
};

// Checks every legal move of the position; returns the number of moves.
int CheckAllMoves(TestBoard& board, TPlayer side, TMoveList& list, Coverage& seen) {
    TMoveGenerator.MakeMoveList(board.data(), side, &list);
    int k1, k2;
    HashTable->GenerateKey(board.data(), side, k1, k2);
    const TMaterial material = MaterialOf(board.data());
    const std::vector<int> before = board.snapshot();
    int saved[MOVE_BUFFER_LENGTH];
    for (int i = 0; i < list.NumMoves; i++) {
        int* move = list.Moves[i];
        const std::vector<int> squares = MoveVector(move);
        const int piece = board[move[0]];
        const int last = squares.back();
        seen.moves++;
        // Piece values 0 and 1 are the kings. The scan begins at 1 because element 0 is the start
        // square itself and would match every time.
        if (piece <= 1 && list.IsCapture)
            for (size_t j = 1; j < squares.size(); j++)
                if (squares[j] == move[0]) seen.kingCapturesOverTheStart++;
        // Squares 10-13 and 41-44 are the two end rows, so one test serves both colours.
        if (piece > 1 && (last < 14 || last > 40)) {
            if (list.IsCapture)
                seen.crowningCaptures++;
            else
                seen.crowningSteps++;
        }

        // UpdateKey works on the numbers it is given, so each move starts from copies. It needs
        // the board as it was before the move, hence its place ahead of the call that plays the
        // move on this board.
        int u1 = k1, u2 = k2;
        HashTable->UpdateKey(board.data(), move, u1, u2);
        TestBoard played = board;
        TMoveGenerator.MakeMove(move, played.data());

        TMaterial incremental = material;
        // Changes the board in place and fills the saved squares that UndoMove needs below. The
        // copy played by MakeMove serves as the reference.
        TSearcher.MakeMoveAndMaterialEvaluation(board.data(), move, saved, incremental);
        EXPECT_EQ(board.snapshot(), played.snapshot()) << MoveText(move);

        int g1, g2;
        HashTable->GenerateKey(played.data(), Other(side), g1, g2);
        EXPECT_EQ(u1, g1) << MoveText(move);
        EXPECT_EQ(u2, g2) << MoveText(move);
        EXPECT_TRUE(SameMaterial(incremental, MaterialOf(played.data())))
            << MoveText(move) << " " << ::testing::PrintToString(incremental) << " vs "
            << ::testing::PrintToString(MaterialOf(played.data()));

        TSearcher.UndoMove(board.data(), move, saved);
        EXPECT_EQ(board.snapshot(), before) << MoveText(move);
        // A failed undo would leave a damaged board, and each later move would then report errors
        // that only follow from the first.
        if (::testing::Test::HasFailure()) return list.NumMoves;
    }
    return list.NumMoves;
}

TEST(Incremental, KeysAndMaterialFollowEveryMoveOfSeededRandomGames) {
    TMoveList list;
    Coverage seen;
    std::mt19937 rng(20240611);
    // Games from the starting position, then games from scattered positions full of kings.
    for (int game = 0; game < 400; game++) {
        TestBoard board;
        if (game < 100) {
            TMoveGenerator.InitBoard(board.data());
        } else {
            // Runs from 20 to 79 percent: game 100 gives 20 + 40 = 60. Half of the four piece
            // values are kings, on average.
            const int density = 20 + game % 60;
            for (int s = 10; s <= 44; s++)
                if (board[s] == EMPTY && int(rng() % 100) < density) board[s] = int(rng() % 4);
        }
        TPlayer side = TPlayer(rng() % 2);
        // The cap ends games in which kings could move about without a result.
        for (int ply = 0; ply < 120; ply++) {
            const int n = CheckAllMoves(board, side, list, seen);
            if (::testing::Test::HasFailure()) {
                ADD_FAILURE() << "game " << game << " ply " << ply;
                return;
            }
            // Stops a finished game and also keeps the modulo below from dividing by zero.
            if (n == 0) break;
            // The list still fits this board, because CheckAllMoves filled it here and undid every
            // move it tried.
            TMoveGenerator.MakeMove(list.Moves[rng() % n], board.data());
            side = Other(side);
        }
    }
    // The property was exercised on the moves that are easy to get wrong.
    EXPECT_GT(seen.moves, 10000);
    EXPECT_GT(seen.kingCapturesOverTheStart, 0);
    EXPECT_GT(seen.crowningCaptures, 0);
    EXPECT_GT(seen.crowningSteps, 0);
}

TEST(Incremental, CapturesThatAreEasyToGetWrong) {
    struct Case {
        const char* what;
        TestBoard board;
        TPlayer side;
    } cases[] = {
        {"king's loop back to its start",
         {{24, WKING}, {20, BMAN}, {21, BMAN}, {29, BMAN}, {30, BMAN}},
         WHITE},
        {"black king's loop",
         {{24, BKING}, {20, WMAN}, {21, WMAN}, {29, WKING}, {30, WMAN}},
         BLACK},
        {"double capture onto the crowning row", {{23, WMAN}, {28, BMAN}, {38, BKING}}, WHITE},
        {"man stops on the far row", {{33, WMAN}, {38, BMAN}, {39, BMAN}}, WHITE},
        {"black man crowns by capture", {{20, BMAN}, {15, WKING}}, BLACK},
    };
    TMoveList list;
    Coverage seen;
    for (Case& c : cases) {
        EXPECT_GT(CheckAllMoves(c.board, c.side, list, seen), 0) << c.what;
        EXPECT_TRUE(list.IsCapture) << c.what;
    }
    // Each loop can be run in either direction, for instance 24-16-26-34-24 or the reverse, so the
    // two king cases give two captures each.
    EXPECT_EQ(seen.kingCapturesOverTheStart, 4);
    EXPECT_GE(seen.crowningCaptures, 3);
}

}  // namespace
