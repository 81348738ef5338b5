/*
 * Checks the record of a game: a linked list of moves behind a sentinel node, the board and side
 * it starts from, and a current place in it. PlayedGame plays the generator's moves into a record
 * and keeps its own board after every ply, and the tests hold what the record replays against
 * those boards. Moving about hands the board and side back through the caller's storage and leaves
 * the moves alone, while adding a move cuts off what lies beyond the current place.
 * ExpectConsistent ties the count, the place and the links together after such changes.
 */
#include "record/game.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "core/movegen.h"
#include "core/position.h"
#include "tests/support/boards.h"
#include "tests/support/games.h"

namespace {

// The node reached by following position links from the sentinel.
const GameNode* NodeAt(const Game& game, int position) {
    const GameNode* n = game.head;
    for (int i = 0; i < position; i++) n = n->next;
    return n;
}

void ExpectConsistent(const Game& game) {
    // The sentinel carries no move, so the first move of a game is in head->next.
    EXPECT_EQ(game.head->move, nullptr);
    EXPECT_EQ(static_cast<int>(Moves(game).size()), game.moveCount);
    // The range is asserted, not just expected, because NodeAt follows that many links without
    // looking for the end of the list.
    ASSERT_GE(game.position, 0);
    ASSERT_LE(game.position, game.moveCount);
    EXPECT_EQ(game.current, NodeAt(game, game.position));
}

// A game played from the starting position, always taking the generator's i-th move modulo
// the list (so that captures and crownings come up), with the position after every ply.
struct PlayedGame {
    Game game;
    // boards[0] is the starting position, so there is one board more than there are moves.
    std::vector<std::vector<int>> boards;  // boards[n]: after n moves
    std::vector<std::vector<int>> moves;

    explicit PlayedGame(int plies) {
        TPosition p;
        TMoveGenerator.InitBoard(p.Board);
        p.Turn = BLACK;
        game.InitGame(p.Board, p.Turn);
        boards.push_back(Board(p.Board));
        TMoveList list;
        for (int i = 0; i < plies; i++) {
            TMoveGenerator.MakeMoveList(p.Board, p.Turn, &list);
            // This has to come before the modulo below, which would divide by zero when the side
            // to move has no moves.
            if (list.NumMoves == 0) break;
            // For example ply 3 with eight moves in the list takes 21 % 8, move 5. The choice is
            // fixed, so every run plays the same game.
            int* move = list.Moves[(i * 7) % list.NumMoves];
            // A copy, since the list is filled anew for the next ply.
            moves.push_back(MoveVector(move));
            game.AddMove(move);
            // This position advances by TPosition's own Play, so the boards kept here do not
            // depend on the record's replay.
            p.Play(move);
            boards.push_back(Board(p.Board));
        }
    }
};

TEST(GameRecord, NewRecordIsEmptyWithTheSentinelCurrent) {
    Game game;
    EXPECT_EQ(game.moveCount, 0);
    EXPECT_EQ(game.position, 0);
    EXPECT_EQ(game.current, game.head);
    EXPECT_EQ(game.head->next, nullptr);
    ExpectConsistent(game);
}

TEST(GameRecord, GoToReplaysEveryPositionWithTheSideByParity) {
    PlayedGame played(60);
    Game& game = played.game;
    ASSERT_EQ(game.moveCount, static_cast<int>(played.moves.size()));
    // The loop below visits position 17, so the game must not have ended early.
    ASSERT_GT(game.moveCount, 20);
    EXPECT_EQ(game.position, game.moveCount);
    EXPECT_EQ(Moves(game), played.moves);
    ExpectConsistent(game);

    // In any order, so that nothing depends on where the record stood.
    for (int n : {0, game.moveCount, 3, 1, game.moveCount - 1, 2, 17, 0}) {
        int b[BOARD_SIZE];
        // Starts as the wrong side for n = 0, so the test notices if GoTo leaves it unset.
        TPlayer side = WHITE;
        game.GoTo(n, b, &side);
        EXPECT_EQ(game.position, n);
        EXPECT_EQ(Board(b), played.boards[n]) << "after " << n << " moves";
        // Black moves first, so after an even number of moves it is Black's turn again.
        EXPECT_EQ(side, n % 2 == 0 ? BLACK : WHITE) << "after " << n << " moves";
        ExpectConsistent(game);
    }
}

TEST(GameRecord, GoToOutOfRangeChangesNothing) {
    PlayedGame played(10);
    Game& game = played.game;
    int b[BOARD_SIZE];
    TPlayer side;
    game.GoTo(4, b, &side);
    const GameNode* current = game.current;

    // One step past either end, then the extremes of int, where a range check that adds to n could
    // overflow.
    for (int n : {-1, game.moveCount + 1, INT_MIN, INT_MAX}) {
        // A board and side unlike any in the game; if a refused GoTo wrote to them, it would show.
        TestBoard marker({{24, WKING}});
        TPlayer markerSide = WHITE;
        game.GoTo(n, marker.data(), &markerSide);
        EXPECT_EQ(marker.snapshot(), TestBoard({{24, WKING}}).snapshot()) << n;
        EXPECT_EQ(markerSide, WHITE) << n;
        EXPECT_EQ(game.position, 4) << n;
        EXPECT_EQ(game.current, current) << n;
        EXPECT_EQ(game.moveCount, 10) << n;
    }
}

TEST(GameRecord, ForwardAndTakeBackClampToTheRecord) {
    PlayedGame played(10);
    Game& game = played.game;
    struct Case {
        int from;
        bool forward;
        int k;
        int to;
    };
    // Steps past an end stop there: TakeBack(5) at 2 gives 0, not -3. A negative step goes the
    // other way, so Forward(-2) at 6 gives 4 and TakeBack(-3) at 6 gives 9. With INT_MAX the sum 5
    // + INT_MAX does not fit an int, so the limit has to be applied without forming it.
    const Case cases[] = {
        {10, false, 3, 7}, {2, false, 5, 0}, {10, true, 1, 10},      {4, true, 3, 7},
        {8, true, 5, 10},  {0, false, 1, 0}, {5, true, INT_MAX, 10}, {5, false, INT_MAX, 0},
        {6, true, 0, 6},   {6, false, 0, 6}, {6, true, -2, 4},       {6, false, -3, 9},
    };
    for (const Case& c : cases) {
        int b[BOARD_SIZE];
        TPlayer side;
        game.GoTo(c.from, b, &side);
        if (c.forward)
            game.Forward(c.k, b, &side);
        else
            game.TakeBack(c.k, b, &side);
        const char* what = c.forward ? "Forward" : "TakeBack";
        EXPECT_EQ(game.position, c.to) << what << "(" << c.k << ") at " << c.from;
        EXPECT_EQ(Board(b), played.boards[c.to]) << what << "(" << c.k << ") at " << c.from;
        EXPECT_EQ(side, c.to % 2 == 0 ? BLACK : WHITE);
        // Taking back only moves the place in the record; the moves stay there for Forward.
        EXPECT_EQ(game.moveCount, 10);
        ExpectConsistent(game);
    }
}

TEST(GameRecord, AddMoveAfterTakeBackDropsTheMovesTakenBack) {
    PlayedGame played(10);
    Game& game = played.game;
    int b[BOARD_SIZE];
    TPlayer side;
    game.TakeBack(3, b, &side);
    ASSERT_EQ(game.position, 7);
    ASSERT_EQ(Board(b), played.boards[7]);

    TMoveList list;
    TMoveGenerator.MakeMoveList(b, side, &list);
    ASSERT_GT(list.NumMoves, 0);
    // The pointer leads into the list, which must stay as it is until MakeMove uses the move
    // below.
    int* move = list.Moves[list.NumMoves - 1];
    game.AddMove(move);
    EXPECT_EQ(game.moveCount, 8);
    EXPECT_EQ(game.position, 8);
    ExpectConsistent(game);

    // Moves 1 to 7 stay, the new one becomes the eighth, and the old 8 to 10 are gone.
    std::vector<std::vector<int>> expected(played.moves.begin(), played.moves.begin() + 7);
    expected.push_back(MoveVector(move));
    EXPECT_EQ(Moves(game), expected);

    // b still holds the position after seven moves, so playing the new move on it gives the board
    // that GoTo(8) must reach.
    TMoveGenerator.MakeMove(move, b);
    int replayed[BOARD_SIZE];
    TPlayer replayedSide;
    game.GoTo(8, replayed, &replayedSide);
    EXPECT_EQ(Board(replayed), Board(b));
    EXPECT_EQ(replayedSide, BLACK);
}

TEST(GameRecord, AddMoveAtTheInitialPositionReplacesTheWholeGame) {
    PlayedGame played(6);
    Game& game = played.game;
    int b[BOARD_SIZE];
    TPlayer side;
    // Going to the start keeps all six moves; it is the AddMove below that drops them.
    game.GoTo(0, b, &side);
    int move[] = {33, 28, 0};
    game.AddMove(move);
    EXPECT_EQ(game.moveCount, 1);
    EXPECT_EQ(Moves(game), (std::vector<std::vector<int>>{{33, 28}}));
    ExpectConsistent(game);
}

TEST(GameRecord, KeepsItsOwnCopiesOfMovesAndBoard) {
    Game game;
    TestBoard board({{24, WMAN}, {33, BMAN}});
    game.InitGame(board.data(), WHITE);
    int move[] = {24, 28, 0};
    game.AddMove(move);
    // Both the move and the board are changed after they were handed over. The record must still
    // hold 24 to 28 and the white man on 24.
    move[1] = 29;
    board[24] = EMPTY;
    EXPECT_EQ(MoveVector(game.head->next->move), (std::vector<int>{24, 28}));
    EXPECT_EQ(Board(game.initialBoard), TestBoard({{24, WMAN}, {33, BMAN}}).snapshot());
}

TEST(GameRecord, InitGameAndFlush) {
    PlayedGame played(8);
    Game& game = played.game;
    int b[BOARD_SIZE];
    TPlayer side;
    // Leaves the place at 6 of 8, so Flush meets moves on both sides of the current one.
    game.TakeBack(2, b, &side);

    game.Flush();
    EXPECT_EQ(game.moveCount, 0);
    EXPECT_EQ(game.position, 0);
    EXPECT_EQ(game.current, game.head);
    // Flush drops the moves but keeps the position the game starts from; only InitGame replaces
    // that.
    EXPECT_EQ(Board(game.initialBoard), StartBoard());
    EXPECT_EQ(game.initialSide, BLACK);
    ExpectConsistent(game);
    game.Flush();  // on an empty record too
    ExpectConsistent(game);

    TestBoard setup({{20, WKING}, {40, BMAN}});
    int move[] = {20, 24, 0};
    // Gives the record a move again, so that InitGame is seen to drop it along with the old board.
    game.AddMove(move);
    game.InitGame(setup.data(), WHITE);
    EXPECT_EQ(game.moveCount, 0);
    EXPECT_EQ(game.current, game.head);
    EXPECT_EQ(Board(game.initialBoard), setup.snapshot());
    EXPECT_EQ(game.initialSide, WHITE);
    ExpectConsistent(game);
    game.InitGame(setup.data(), WHITE);
    ExpectConsistent(game);

    game.GoTo(0, b, &side);
    EXPECT_EQ(Board(b), setup.snapshot());
    EXPECT_EQ(side, WHITE);
}

TEST(GameRecord, ReplayCrownsAManEndingOnTheFarRow) {
    // The move lists every square it touches, jumped ones included: 33, 38, 43 goes from 33 over
    // 38 to 43. White crowns on 41..44 and Black on 10..13, so a capture ending on 14 or a step
    // ending on 40 leaves a man.
    struct Case {
        const char* name;
        TestBoard board;
        TPlayer side;
        std::vector<int> move;
        int expected;
    };
    const Case cases[] = {
        {"white step", TestBoard({{37, WMAN}}), WHITE, {37, 41}, WKING},
        {"black step", TestBoard({{14, BMAN}}), BLACK, {14, 10}, BKING},
        {"white capture",
         TestBoard({{33, WMAN}, {38, BMAN}, {39, BMAN}}),
         WHITE,
         {33, 38, 43},
         WKING},
        {"black double capture short of the back row",
         TestBoard({{32, BMAN}, {28, WMAN}, {19, WMAN}}),
         BLACK,
         {32, 28, 24, 19, 14},
         BMAN},
        {"black capture", TestBoard({{21, BMAN}, {16, WMAN}}), BLACK, {21, 16, 11}, BKING},
        {"black capture ending crowned",
         TestBoard({{29, BMAN}, {25, WMAN}, {16, WMAN}}),
         BLACK,
         {29, 25, 21, 16, 11},
         BKING},
        {"king stays a king", TestBoard({{41, WKING}}), WHITE, {41, 37}, WKING},
        {"king on the back row", TestBoard({{15, BKING}}), BLACK, {15, 10}, BKING},
        {"man off the back rows", TestBoard({{28, WMAN}}), WHITE, {28, 32}, WMAN},
        {"white man one row short of crowning", TestBoard({{35, WMAN}}), WHITE, {35, 40}, WMAN},
    };
    for (const Case& c : cases) {
        Game game;
        TestBoard start = c.board;
        game.InitGame(start.data(), c.side);
        std::vector<int> move = c.move;
        move.push_back(0);
        game.AddMove(move.data());

        int b[BOARD_SIZE];
        TPlayer side;
        game.GoTo(1, b, &side);
        EXPECT_EQ(b[c.move.back()], c.expected) << c.name;
        // All squares before the last, the origin and the jumped ones, must be empty after the
        // move, unless the move ends on the same square again.
        for (size_t i = 0; i + 1 < c.move.size(); i++) {
            if (c.move[i] != c.move.back()) {
                EXPECT_EQ(b[c.move[i]], EMPTY) << c.name;
            }
        }
        EXPECT_EQ(side, Other(c.side)) << c.name;

        // The replay follows the generator's own rule.
        TestBoard expected = c.board;
        TMoveGenerator.MakeMove(move.data(), expected.data());
        EXPECT_EQ(Board(b), expected.snapshot()) << c.name;
    }
}

TEST(GameRecord, KingCaptureEndingOnItsOriginReplays) {
    TestBoard board({{24, WKING}, {20, BMAN}, {21, BMAN}, {29, BMAN}, {30, BMAN}});
    Game game;
    game.InitGame(board.data(), WHITE);
    // The king goes round by 34, 26 and 16 back to 24, taking 29, 30, 21 and 20. A replay that put
    // the king down first and cleared the origin afterwards would wipe it off the board.
    int move[] = {24, 29, 34, 30, 26, 21, 16, 20, 24, 0};
    game.AddMove(move);
    int b[BOARD_SIZE];
    TPlayer side;
    game.GoTo(1, b, &side);
    EXPECT_EQ(Board(b), TestBoard({{24, WKING}}).snapshot());
}

// A move that names a square off the board (the frame, a ghost square, outside the array)
// would write over the frame: it is skipped, the turn still passes and the moves after it
// replay.
TEST(GameRecord, AMoveOffTheBoardsSquaresIsSkipped) {
    // In turn: a frame square, a ghost square, two numbers outside the squares at either end, and
    // a move with an origin but no target.
    const std::vector<int> damaged[] = {{5, 10}, {14, 18}, {33, 60}, {-3, 28}, {33}};
    for (const std::vector<int>& bad : damaged) {
        TestBoard board({{33, BMAN}, {20, WMAN}});
        Game game;
        game.InitGame(board.data(), BLACK);
        std::vector<int> move = bad;
        move.push_back(0);
        game.AddMove(move.data());
        // White's step, which fits only if the skipped move has used up Black's turn. After both
        // it is Black's turn again.
        int step[] = {20, 24, 0};
        game.AddMove(step);
        int b[BOARD_SIZE];
        TPlayer side;
        game.GoTo(2, b, &side);
        EXPECT_EQ(Board(b), TestBoard({{33, BMAN}, {24, WMAN}}).snapshot()) << bad[0];
        EXPECT_EQ(side, BLACK) << bad[0];
        ExpectConsistent(game);
    }
}

}  // namespace
