#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/movegen.h"
#include "egdb/blockfile.h"
#include "egdb/egdb.h"
#include "egdb/plan.h"
#include "egdb/probe.h"
#include "engine/endgame.h"
#include "engine/hashtable.h"
#include "engine/killers.h"
#include "engine/searcher.h"
#include "tests/egdb/built.h"
#include "tests/egdb/wins.h"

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

// Plays from board with side to move, each side searching with its databases (none where
// null), and returns the winner, or -1 for a draw by the forty-move rule; plies, when given,
// counts the plies played.
int PlayOut(int* board, TPlayer side, const TEgdb* white, const TEgdb* black,
            int* plies = nullptr) {
    int quiet = 0;
    for (int ply = 0;; ply++) {
        if (plies) *plies = ply;
        if (TMoveGenerator.NoMovesLeft(board, side)) return Other(side);
        if (quiet >= 80) return -1;
        EgdbInstall(side == WHITE ? white : black);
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
        EXPECT_EQ(PlayOut(board, WHITE, &db, nullptr), WHITE) << w.name;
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

// Both sides searching to `depth` with the databases.
int SelfPlay(int* board, TPlayer side, const TEgdb& db, int depth, int* plies = nullptr) {
    TSearcher.timeLimit = 36000000;
    TSearcher.maxIterDepth = depth;
    return PlayOut(board, side, &db, &db, plies);
}

// Databases of up to five pieces with the short distances left out: from the won position of
// each material that lies farthest from a conversion, the side to move wins, the other side
// defending with the databases too.
TEST_F(EgdbPlay, TheLongestWinOfEachMaterialIsWon) {
    const int most = SLOW_BUILD ? 3 : 5;
    const std::string dir = TBuiltDatabases::Folder(most);
    TEgdb all;
    std::vector<std::string> problems;
    ASSERT_EQ(all.Open(dir, problems), most);
    int played = 0;
    for (const auto& [material, won] : LongestWins(dir, most)) {
        if (won.distance < 0) continue;
        TEgdbPosition p;
        TSliceIndex(won.key).Position(won.index, p);
        int board[BOARD_SIZE];
        EgdbToBoard(p, board);
        int plies = 0;
        EXPECT_EQ(SelfPlay(board, BLACK, all, 9, &plies), BLACK)
            << EgdbSliceName(won.key) << " index " << won.index << ", " << won.distance
            << " plies to conversion, " << plies << " plies played";
        played++;
    }
    EXPECT_GT(played, most == 5 ? 40 : 10);
}

// Won positions drawn at random from every slice of up to five pieces are won in self-play
// within the forty-move rule.
TEST_F(EgdbPlay, WonPositionsAreWonInSelfPlay) {
    const int most = SLOW_BUILD ? 3 : 5;
    const std::string dir = TBuiltDatabases::Folder(most);
    TEgdb all;
    std::vector<std::string> problems;
    ASSERT_EQ(all.Open(dir, problems), most);
    std::mt19937_64 random(32);
    std::vector<TSliceKey> keys;
    for (int n = 2; n <= most; n++)
        for (const TSliceKey& key : EgdbSlices(n)) keys.push_back(key);
    int played = 0;
    while (played < 60) {
        const TSliceKey& key = keys[random() % keys.size()];
        const TSliceIndex index(key);
        TEgdbPosition p;
        index.Position(random() % index.Size(), p);
        int board[BOARD_SIZE];
        EgdbToBoard(p, board);
        if (EgdbHasCapture(EgdbBitsOf(p)) || all.Probe(board, BLACK) != EGDB_WIN) continue;
        int plies = 0;
        EXPECT_EQ(SelfPlay(board, BLACK, all, 9, &plies), BLACK)
            << EgdbSliceName(key) << " " << plies << " plies played";
        played++;
    }
}

}  // namespace
