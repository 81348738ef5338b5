#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>

#include "core/movegen.h"
#include "egdb/egdb.h"
#include "egdb/probe.h"
#include "engine/endgame.h"
#include "engine/hashtable.h"
#include "engine/killers.h"
#include "engine/searcher.h"
#include "tests/egdb/built.h"

namespace {

int Internal(int publicNumber) {
    const int i = 32 - publicNumber;
    return 10 + i + i / 8;
}

struct TWon {
    const char* name;
    std::initializer_list<int> whiteKings, whiteMen, blackKings, blackMen;
};

// White to move and winning in each; Black's single king sits where it holds out longest.
const TWon WON[] = {
    {"two kings against a king in the double corner", {14, 23}, {}, {1}, {}},
    {"two kings against a king in the other double corner", {10, 19}, {}, {32}, {}},
    {"three kings against a king", {30, 31, 32}, {}, {5}, {}},
    {"king and man against a king", {22}, {11}, {29}, {}},
    {"two kings against two men", {25, 26}, {}, {}, {5, 6}},
    {"two kings against a man", {26, 27}, {}, {}, {9}},
    {"a man against a man", {}, {18}, {}, {6}},
};

// Plays White with the databases against Black without, each searching to a fixed depth, and
// returns the winner, or -1 for a draw by the forty-move rule (forty moves each without a
// capture or a man's move).
void PlaceOn(int* board, const TWon& w) {
    for (int i = 0; i < BOARD_SIZE; i++) board[i] = BORDER;
    for (int n = 1; n <= 32; n++) board[Internal(n)] = EMPTY;
    for (int n : w.whiteKings) board[Internal(n)] = WKING;
    for (int n : w.whiteMen) board[Internal(n)] = WMAN;
    for (int n : w.blackKings) board[Internal(n)] = BKING;
    for (int n : w.blackMen) board[Internal(n)] = BMAN;
}

int Pieces(const TWon& w) {
    return int(w.whiteKings.size() + w.whiteMen.size() + w.blackKings.size() + w.blackMen.size());
}

int PlayOut(int* board, const TEgdb& db) {
    TPlayer side = WHITE;
    int quiet = 0;
    for (;;) {
        if (TMoveGenerator.NoMovesLeft(board, side)) return Other(side);
        if (quiet >= 80) return -1;
        EgdbInstall(side == WHITE ? &db : nullptr);
        HashTable->Flush();
        TKillers.ClearKillers();
        int move[MOVE_BUFFER_LENGTH] = {};
        TSearcher.GetComputerMoveHash(board, side, move);
        const bool progress = board[move[0]] >= WMAN || move[2] != 0;
        TMoveGenerator.MakeMove(move, board);
        quiet = progress ? 0 : quiet + 1;
        side = Other(side);
    }
}

// Databases of the won endings' size (they have at most two men) and the searcher's own host.
class EgdbPlay : public testing::Test {
  protected:
    void SetUp() override {
        std::vector<std::string> problems;
        ASSERT_EQ(db.Open(TBuiltDatabases::Folder(pieces, 2), problems), pieces);
        TSearcher.Host = TEngineHost{};
    }
    void TearDown() override {
        EgdbInstall(nullptr);
        TSearcher.maxIterDepth = 0;
    }
    const int pieces = SLOW_BUILD ? 3 : 4;
    TEgdb db;
};

TEST_F(EgdbPlay, WithTheDatabasesAWonEndingIsWonWithinTheFortyMoveRule) {
    TSearcher.timeLimit = 36000000;
    TSearcher.maxIterDepth = 11;
    for (const TWon& w : WON) {
        if (Pieces(w) > pieces) continue;
        int board[BOARD_SIZE];
        PlaceOn(board, w);
        ASSERT_EQ(db.Probe(board, WHITE), EGDB_WIN) << w.name;
        EXPECT_EQ(PlayOut(board, db), WHITE) << w.name;
    }
}

// The Easy level runs only the quick two-ply search: it too scores by the databases and keeps
// a won ending won.
TEST_F(EgdbPlay, TheEasyLevelPlaysByTheDatabases) {
    TSearcher.timeLimit = LEVELS[0].TimeLimit;
    TSearcher.maxIterDepth = 0;
    EgdbInstall(&db);
    for (const TWon& w : WON) {
        if (Pieces(w) > pieces) continue;
        int board[BOARD_SIZE];
        PlaceOn(board, w);
        HashTable->Flush();
        int move[MOVE_BUFFER_LENGTH] = {};
        TSearcher.GetComputerMoveHash(board, WHITE, move);
        const std::string report = TSearcher.moveInfoStr;
        EXPECT_NE(report.find("Depth:2/"), std::string::npos) << w.name << ": " << report;
        const size_t at = report.find("Score=");
        ASSERT_NE(at, std::string::npos) << report;
        EXPECT_TRUE(IsEndgameScore(std::atoi(report.c_str() + at + 6))) << w.name << ": " << report;
        TMoveGenerator.MakeMove(move, board);
        EXPECT_EQ(db.Probe(board, BLACK), EGDB_LOSS) << w.name;
    }
}

}  // namespace
