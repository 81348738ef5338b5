#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "egdb/egdb.h"
#include "egdb/plan.h"
#include "egdb/probe.h"
#include "strong/bitmovegen.h"
#include "strong/search.h"
#include "tests/egdb/built.h"
#include "tests/egdb/wins.h"
#include "tests/strong/search_support.h"

namespace strong {
namespace {

// Database scores: above any material edge, below the counted wins.
bool IsDatabaseWin(int score) {
    return score > 7000 && score <= 9500;
}

TEgdbValue ProbeOf(const TEgdb& db, const Position& p) {
    int board[BOARD_SIZE];
    p.ToBoard(board);
    return db.Probe(board, p.side);
}

// Both sides play by the search to `depth`, the game's history given, for at most `most`
// plies or until the forty-move rule; p is left where the game stopped, plies counts them.
void PlayOut(Search& search, Position& p, int depth, int most, int& plies) {
    std::vector<uint64_t> keys;
    int quiet = 0;
    search.Clear();
    for (plies = 0; plies < most && quiet < 80 && HasMoves(p); plies++) {
        search.SetHistory(keys.data(), int(keys.size()), quiet);
        const Result r = SearchToDepth(search, p, depth);
        ASSERT_TRUE(r.hasMove);
        const bool manMoved = (p.Men(p.side) & Bit(r.best.from)) != 0;
        quiet = r.best.IsCapture() || manMoved ? 0 : quiet + 1;
        keys.push_back(p.key);
        p = p.After(r.best);
    }
}

class StrongSearchEgdb : public testing::Test {
  protected:
    void SetUp() override {
        std::vector<std::string> problems;
        ASSERT_EQ(db.Open(TBuiltDatabases::Folder(pieces, 2), problems), pieces);
        EgdbInstall(&db);
        ASSERT_TRUE(search.SetHashMb(8));
    }
    void TearDown() override { EgdbInstall(nullptr); }
    const int pieces = SLOW_BUILD ? 3 : 4;
    TEgdb db;
    Search search;
};

struct Ending {
    const char* fen;
    int pieces;
};

// White to move and winning.
const Ending WON[] = {
    {"W:WK14,K23:BK1", 3},  {"W:WK10,K19:BK32", 3},    {"W:W11,K22:BK29", 3},
    {"W:WK25,K26:B5,6", 4}, {"W:WK30,K31,K32:BK5", 4},
};

TEST_F(StrongSearchEgdb, ScoresAWonEndingByTheDatabases) {
    for (const Ending& e : WON) {
        if (e.pieces > pieces) continue;
        const Position p = FromFen(e.fen);
        ASSERT_EQ(ProbeOf(db, p), EGDB_WIN) << e.fen;
        search.Clear();
        const Result r = SearchToDepth(search, p, 6);
        // A win the databases keep no distance of is played out: the search may see its end.
        EXPECT_TRUE(IsDatabaseWin(r.score) || r.score > 9500) << e.fen << ": " << r.score;
        EXPECT_EQ(ProbeOf(db, p.After(r.best)), EGDB_LOSS) << e.fen;
    }
}

// Beyond the databases the search reaches them through the captures: three kings against a
// king and a man, which White must take.
TEST_F(StrongSearchEgdb, ReachesTheDatabasesFromOutside) {
    if (pieces < 4) GTEST_SKIP() << "four-piece databases";
    const Position p = FromFen("W:WK30,K31,K32:BK5,27");
    ASSERT_TRUE(HasCapture(p));
    const Result r = SearchToDepth(search, p, 4);
    EXPECT_GT(r.score, 7000) << r.score;
}

// Both sides play by the search with the databases; White wins within the forty-move rule.
TEST_F(StrongSearchEgdb, PlaysAWonEndingToTheWin) {
    for (const Ending& e : WON) {
        if (e.pieces > pieces) continue;
        Position p = FromFen(e.fen);
        int plies = 0;
        PlayOut(search, p, 8, 200, plies);
        EXPECT_TRUE(!HasMoves(p) && p.side == BLACK) << e.fen << ", " << plies << " plies played";
    }
}

// The won position farthest from a conversion of each material of up to four pieces (the
// databases keeping only the long distances), played by the search with the databases on both
// sides: the side to move wins within the forty-move rule.
TEST(StrongSearchEgdbLongest, TheLongestWinOfEachMaterialIsWon) {
    const int most = SLOW_BUILD ? 3 : 4;
    const std::string dir = TBuiltDatabases::Folder(most);
    TEgdb db;
    std::vector<std::string> problems;
    ASSERT_EQ(db.Open(dir, problems), most);
    EgdbInstall(&db);
    Search search;
    ASSERT_TRUE(search.SetHashMb(8));
    int played = 0;
    for (const auto& [material, won] : LongestWins(dir, most)) {
        if (won.distance < 0) continue;
        TEgdbPosition at;
        TSliceIndex(won.key).Position(won.index, at);
        int board[BOARD_SIZE];
        EgdbToBoard(at, board);
        Position p = Position::FromBoard(board, BLACK);
        int ply = 0;
        PlayOut(search, p, 8, 1 << 30, ply);
        EXPECT_TRUE(!HasMoves(p) && p.side == WHITE)
            << EgdbSliceName(won.key) << " index " << won.index << ", " << won.distance
            << " plies to conversion, " << ply << " plies played";
        played++;
    }
    EXPECT_GT(played, most == 4 ? 20 : 10);
    EgdbInstall(nullptr);
}

}  // namespace
}  // namespace strong
