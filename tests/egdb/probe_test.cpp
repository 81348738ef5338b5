/*
 * Checks that the databases installed for the whole program answer as a TEgdb opened on the same
 * folder does. The tests take a two-piece folder from TBuiltDatabases, install it by path or by
 * pointer, and probe boards laid out on top of EmptyBoard. The installed set is shared state, so
 * the fixture removes it after each test.
 */
#include "probe.h"

#include <gtest/gtest.h>

#include "built.h"
#include "egdb.h"
#include "movegen.h"

namespace {

// Squares run from 10 to 44 with gaps at 18, 27 and 36, which stay BORDER like the rim: 35 - 3 =
// 32 playable squares.
void EmptyBoard(int* board) {
    for (int i = 0; i < BOARD_SIZE; i++) board[i] = BORDER;
    for (int s = 10; s <= 44; s++)
        if (s != 18 && s != 27 && s != 36) board[s] = EMPTY;
}

class EgdbInstalled : public testing::Test {
  protected:
    // Runs after a failed ASSERT too, so no installed set or pointer to a test's local TEgdb
    // reaches the next test.
    void TearDown() override { EgdbInstall(nullptr); }
};

// Every two-piece position, either side to move: the installed databases answer what the set
// itself holds, the distance of a win or loss included.
TEST_F(EgdbInstalled, TheProbeGivesTheValueAndDistanceOfTheInstalledSet) {
    const std::string dir = TBuiltDatabases::Folder(2);
    TEgdb db;
    std::vector<std::string> problems;
    ASSERT_EQ(db.Open(dir, problems), 2);
    ASSERT_EQ(EgdbInstall(dir, problems), 2);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(EgdbPieces(), 2);
    // The white man is also put on 41 to 44, its crowning row; both ways of probing must agree
    // there as well.
    const int pieces[] = {WKING, WMAN};
    int decided = 0, withDistance = 0;
    for (int piece : pieces)
        for (int a = 10; a <= 44; a++)
            for (int b = 10; b <= 44; b++) {
                int board[BOARD_SIZE];
                EmptyBoard(board);
                // Needs the board laid out first, since its BORDER marks rule out the gaps in the
                // numbering.
                if (a == b || board[a] == BORDER || board[b] == BORDER) continue;
                board[a] = piece;
                board[b] = BKING;
                for (TPlayer side : {WHITE, BLACK}) {
                    // Starts at -1, so a Probe that left it unwritten would not match the distance
                    // 0 that goes with an unknown value.
                    int distance = -1;
                    const TEgdbValue value = db.Probe(board, side, &distance);
                    const TEgdbResult result = EgdbProbe(board, side);
                    ASSERT_EQ(result.value, value) << a << " " << b << " " << side;
                    ASSERT_EQ(result.distance, distance) << a << " " << b << " " << side;
                    EXPECT_EQ(result.Known(), value != EGDB_UNKNOWN);
                    decided += result.Known();
                    withDistance += result.distance > 0;
                }
            }
    // Without these two counts the loop would also pass if both sides answered unknown everywhere.
    EXPECT_GT(decided, 0);
    EXPECT_GT(withDistance, 0);

    // More pieces than the set covers.
    int board[BOARD_SIZE];
    TMoveGenerator.InitBoard(board);
    EXPECT_FALSE(EgdbProbe(board, BLACK).Known());
}

TEST_F(EgdbInstalled, AFolderWithoutSlicesLeavesNoneInstalled) {
    std::vector<std::string> problems;
    ASSERT_EQ(EgdbInstall(TBuiltDatabases::Folder(2), problems), 2);
    EXPECT_EQ(EgdbInstall("/nonexistent/egdb", problems), 0);
    // The list is shared by both calls, so the good install must have added nothing and the failed
    // one exactly one entry.
    EXPECT_EQ(problems.size(), 1u);
    EXPECT_EQ(EgdbPieces(), 0);
    int board[BOARD_SIZE];
    EmptyBoard(board);
    board[14] = BKING;
    board[30] = WKING;
    const TEgdbResult result = EgdbProbe(board, BLACK);
    EXPECT_EQ(result.value, EGDB_UNKNOWN);
    EXPECT_EQ(result.distance, 0);
}

// Databases opened by the caller serve while installed; installing none ends that.
TEST_F(EgdbInstalled, DatabasesOpenedByTheCallerServeUntilNoneIsInstalled) {
    TEgdb db;
    std::vector<std::string> problems;
    ASSERT_EQ(db.Open(TBuiltDatabases::Folder(2), problems), 2);
    int board[BOARD_SIZE];
    EmptyBoard(board);
    board[14] = BKING;
    board[30] = WKING;
    EgdbInstall(&db);
    EXPECT_EQ(EgdbPieces(), 2);
    EXPECT_EQ(EgdbProbe(board, BLACK).value, db.Probe(board, BLACK));
    EgdbInstall(nullptr);
    EXPECT_EQ(EgdbPieces(), 0);
    EXPECT_FALSE(EgdbProbe(board, BLACK).Known());
    // A TEgdb that was never opened counts as no databases, though the pointer is not null.
    TEgdb closed;
    EgdbInstall(&closed);
    EXPECT_EQ(EgdbPieces(), 0);
}

}  // namespace
