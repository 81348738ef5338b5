#include "strong/search.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/threadstart.h"
#include "strong/bitmovegen.h"
#include "strong/bitmovetext.h"
#include "strong/evaluation.h"
#include "strong/searchinternals.h"
#include "tests/strong/search_support.h"

namespace strong {
namespace {

// A small table so that each test starts quickly.
class StrongSearch : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(search.SetHashMb(8)); }
    Search search;
};

struct KnownMove {
    const char* name;
    const char* fen;
    int depth;
    const char* move;  // full move text
    int atLeast;       // the score must reach this
};

// Each has one right move; the scores say it wins (material or the game).
const KnownMove KNOWN[] = {
    {"the only move is a capture", "W:W22,23:B14,15,17", 1, "22x13", -10000},
    {"the double capture rather than the single one", "W:W22,29,30,31:B17,18,10,3,4", 6, "22x15x6",
     100},
    {"a two-for-one shot", "W:W23,24,28:B15,16,3", 8, "24-19", 150},
    {"the last piece captured wins at once", "W:WK30:B26", 2, "30x23", 9999},
    // Found from ten plies on: a search that cuts its nodes too readily misses them.
    {"two men given to break through and crown", "W:W12,13,17,19,20,21,22:B1,6,7,10,14,15", 10,
     "22-18", 100},
    {"an exchange that wins a man", "W:W11,21,22,26,27,31:B1,4,10,13,14,19", 10, "22-17", 100},
    {"the kings' ending that wins the man", "B:WK4,K9,12,20:BK1,3,K11,K19", 10, "1-5", 150},
};

TEST_F(StrongSearch, FindsTheKnownMoves) {
    for (const KnownMove& k : KNOWN) {
        search.Clear();
        const Position p = FromFen(k.fen);
        const Result r = SearchToDepth(search, p, k.depth);
        ASSERT_TRUE(r.hasMove) << k.name;
        EXPECT_EQ(MoveText(p, r.best), k.move) << k.name;
        EXPECT_GE(r.score, k.atLeast) << k.name;
        ASSERT_GE(r.pvLength, 1) << k.name;
        EXPECT_EQ(r.pv[0], r.best) << k.name;
    }
}

// The principal variation is a line of legal moves from the root.
TEST_F(StrongSearch, ThePrincipalVariationIsPlayable) {
    const Position start = FromFen("B:W18,19,21,23,25-32:B1-4,6-12,14");
    const Result r = SearchToDepth(search, start, 12);
    ASSERT_GE(r.pvLength, 1);
    Position p = start;
    for (int i = 0; i < r.pvLength; i++) {
        ASSERT_TRUE(IsLegal(p, r.pv[i])) << "ply " << i;
        p = p.After(r.pv[i]);
    }
}

TEST_F(StrongSearch, ASideWithoutAMoveHasLost) {
    const Result r = SearchToDepth(search, FromFen("B:W32:B28"), 5);
    EXPECT_FALSE(r.hasMove);
    EXPECT_EQ(r.score, -10000);
}

// A win found deeper is scored by its distance: the side that can end it in three plies
// scores 10000 - 3.
TEST_F(StrongSearch, AWinIsScoredByItsDistance) {
    // White's king takes one man; Black's last man then has to step next to the other king.
    const Position p = FromFen("W:WK30:B26");
    EXPECT_EQ(SearchToDepth(search, p, 4).score, 10000 - 1);
    const Position lost = p.After(MoveOf(p, "30x23"));
    EXPECT_FALSE(SearchToDepth(search, lost, 3).hasMove);
}

TEST_F(StrongSearch, TheSameDepthAfterClearGivesTheSameSearch) {
    const Position p = FromFen("B:W17,19,21,24-32:B1-7,9-12,15");
    search.Clear();
    const Result a = SearchToDepth(search, p, 12);
    search.Clear();
    const Result b = SearchToDepth(search, p, 12);
    EXPECT_EQ(a.depth, 12);
    EXPECT_EQ(a.nodes, b.nodes);
    EXPECT_EQ(a.best, b.best);
    EXPECT_EQ(a.score, b.score);
    ASSERT_EQ(a.pvLength, b.pvLength);
    for (int i = 0; i < a.pvLength; i++) EXPECT_EQ(a.pv[i], b.pv[i]);
}

TEST_F(StrongSearch, SeveralThreadsGiveALegalMoveAtTheDepthAsked) {
    ASSERT_TRUE(search.SetThreads(4));
    EXPECT_EQ(search.Threads(), 4);
    const Position p = FromFen("W:W21-25,27,28,30-32:B1-3,5,8,11,12,14,15,18");
    for (int round = 0; round < 3; round++) {
        const Result r = SearchToDepth(search, p, 12);
        ASSERT_TRUE(r.hasMove);
        EXPECT_TRUE(IsLegal(p, r.best));
        EXPECT_EQ(r.depth, 12);
    }
    // Back to one thread: deterministic again.
    ASSERT_TRUE(search.SetThreads(1));
    search.Clear();
    const Result a = SearchToDepth(search, p, 10);
    search.Clear();
    const Result b = SearchToDepth(search, p, 10);
    EXPECT_EQ(a.nodes, b.nodes);
    EXPECT_EQ(a.best, b.best);
}

TEST_F(StrongSearch, AThreadCountThatCannotBeHadKeepsTheOldOne) {
    EXPECT_FALSE(search.SetThreads(0));
    EXPECT_FALSE(search.SetThreads(257));
    EXPECT_EQ(search.Threads(), 1);
    ASSERT_TRUE(search.SetThreads(2));
    ThreadStartsAllowed = 1;
    EXPECT_FALSE(search.SetThreads(5));
    ThreadStartsAllowed = -1;
    EXPECT_EQ(search.Threads(), 2);
    const Result r = SearchToDepth(search, Position::Start(), 6);
    EXPECT_TRUE(r.hasMove);
    EXPECT_TRUE(search.SetThreads(1));
}

TEST_F(StrongSearch, ATableThatCannotBeHadKeepsTheOldOne) {
    EXPECT_FALSE(search.SetHashMb(0));
    EXPECT_FALSE(search.SetHashMb(-5));
    // A thousand terabytes.
    EXPECT_FALSE(search.SetHashMb(1 << 30));
    EXPECT_TRUE(SearchToDepth(search, Position::Start(), 8).hasMove);
    EXPECT_TRUE(search.SetHashMb(1));
    EXPECT_TRUE(SearchToDepth(search, Position::Start(), 8).hasMove);
}

// Limits -------------------------------------------------------------------------------------

const char* const MIDGAME = "B:W14,15,20-23,26,29,31,32:B1,2,5,7,8,11-13,16,24";

// Weights changed in place between two searches count in the second: nothing the first
// evaluated is kept for it.
TEST_F(StrongSearch, WeightsChangedBetweenSearchesAreUsed) {
    const Position p = FromFen(MIDGAME);
    EvalWeights weights = DefaultWeights();
    SearchInternals::SetWeights(search, weights);
    const Result before = SearchToDepth(search, p, 6);
    for (int f = 0; f < kFeatureCount; f++) {
        weights.middle[f] = weights.middle[f] * 3 + 7;
        weights.ending[f] = weights.ending[f] * 3 + 7;
    }
    search.Clear();
    const Result after = SearchToDepth(search, p, 6);
    Search fresh;
    ASSERT_TRUE(fresh.SetHashMb(8));
    SearchInternals::SetWeights(fresh, weights);
    const Result expected = SearchToDepth(fresh, p, 6);
    EXPECT_NE(before.score, expected.score);
    EXPECT_EQ(after.score, expected.score);
    EXPECT_EQ(after.nodes, expected.nodes);
}

TEST_F(StrongSearch, TheDepthLimitIsTheLastIteration) {
    for (int depth : {1, 2, 7, 15}) {
        const Result r = SearchToDepth(search, FromFen(MIDGAME), depth);
        EXPECT_EQ(r.depth, depth);
        EXPECT_GE(r.selDepth, depth);
    }
}

TEST_F(StrongSearch, TheNodeLimitEndsTheSearch) {
    for (long long limit : {1000LL, 20000LL, 300000LL}) {
        search.Clear();
        Limits limits;
        limits.nodes = limit;
        const Result r = search.Run(FromFen(MIDGAME), limits, nullptr, nullptr, nullptr);
        EXPECT_TRUE(r.hasMove);
        EXPECT_GE(r.nodes, limit);
        EXPECT_LE(r.nodes, limit + 16);
    }
}

// Generous margins: the machine may be busy; what matters is that the search ends.
TEST_F(StrongSearch, TheMoveTimeEndsTheSearch) {
    Limits limits;
    limits.moveTimeMs = 100;
    const Result r = search.Run(FromFen(MIDGAME), limits, nullptr, nullptr, nullptr);
    EXPECT_TRUE(r.hasMove);
    EXPECT_GE(r.depth, 1);
    EXPECT_LT(r.timeMs, 1000);
}

TEST_F(StrongSearch, TheGameClockEndsTheSearchWellWithinTheTimeLeft) {
    const Position p = FromFen(MIDGAME);  // Black to move
    Limits limits;
    limits.timeLeftMs[BLACK] = 3000;
    limits.timeLeftMs[WHITE] = 1;  // the other side's clock does not count
    limits.incrementMs[BLACK] = 100;
    const Result r = search.Run(p, limits, nullptr, nullptr, nullptr);
    EXPECT_TRUE(r.hasMove);
    EXPECT_LT(r.timeMs, 1500);
    // The last move before the time control may take more, never all.
    limits.movesToGo = 1;
    limits.timeLeftMs[BLACK] = 500;
    const Result last = search.Run(p, limits, nullptr, nullptr, nullptr);
    EXPECT_TRUE(last.hasMove);
    EXPECT_LT(last.timeMs, 500);
}

TEST_F(StrongSearch, TheStopFlagEndsAnInfiniteSearch) {
    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop = true;
    });
    Limits limits;
    limits.infinite = true;
    const Result r = search.Run(FromFen(MIDGAME), limits, &stop, nullptr, nullptr);
    stopper.join();
    EXPECT_TRUE(r.hasMove);
    EXPECT_GE(r.depth, 1);
    EXPECT_LT(r.timeMs, 5000);
}

TEST_F(StrongSearch, AStopBeforeTheSearchStillGivesALegalMove) {
    const std::atomic<bool> stop{true};
    Limits limits;
    limits.infinite = true;
    const Position p = FromFen(MIDGAME);
    const Result r = search.Run(p, limits, &stop, nullptr, nullptr);
    ASSERT_TRUE(r.hasMove);
    EXPECT_TRUE(IsLegal(p, r.best));
    EXPECT_EQ(r.depth, 0);
}

struct Reports {
    std::vector<Progress> all;
    std::vector<std::vector<Move>> lines;
    std::thread::id thread;
};

void Record(void* context, const Progress& progress) {
    auto* reports = static_cast<Reports*>(context);
    reports->all.push_back(progress);
    reports->lines.emplace_back(progress.pv, progress.pv + progress.pvLength);
    reports->thread = std::this_thread::get_id();
}

TEST_F(StrongSearch, ProgressComesForEveryIterationOnTheCallersThread) {
    ASSERT_TRUE(search.SetThreads(3));
    Reports reports;
    Limits limits;
    limits.depth = 10;
    const Result r = search.Run(FromFen(MIDGAME), limits, nullptr, Record, &reports);
    ASSERT_FALSE(reports.all.empty());
    EXPECT_EQ(reports.thread, std::this_thread::get_id());
    int depth = 0;
    for (const Progress& p : reports.all) {
        EXPECT_GE(p.depth, depth);
        EXPECT_GE(p.pvLength, 1);
        depth = p.depth;
    }
    const Progress& last = reports.all.back();
    EXPECT_EQ(last.depth, 10);
    EXPECT_EQ(last.score, r.score);
    EXPECT_EQ(reports.lines.back()[0], r.best);
}

// A search stopped inside an iteration plays a root move that already beat the old best
// there. Where the best move changes from one iteration to the next, node limits between
// the two replay the deeper one (from an empty table the search is the same up to the limit)
// and stop it ever closer to its end: once the new move has taken over, it is played.
TEST_F(StrongSearch, AStopInsideAnIterationKeepsTheMoveThatBeatTheOldBest) {
    const char* const fens[] = {MIDGAME, "W:W21-25,27,28,30-32:B1-3,5,8,11,12,14,15,18",
                                "B:W17,19,21,24-32:B1-7,9-12,15",
                                "B:W18,19,21,23,25-32:B1-4,6-12,14"};
    constexpr int kDepth = 14;
    int changes = 0;
    int kept = 0;
    for (const char* fen : fens) {
        const Position p = FromFen(fen);
        search.Clear();
        Reports reports;
        Limits limits;
        limits.depth = kDepth;
        search.Run(p, limits, nullptr, Record, &reports);
        // The last report of each depth ends its iteration.
        long long nodes[kDepth + 1] = {};
        Move best[kDepth + 1] = {};
        for (size_t i = 0; i < reports.all.size(); i++) {
            nodes[reports.all[i].depth] = reports.all[i].nodes;
            best[reports.all[i].depth] = reports.lines[i][0];
        }
        for (int d = 4; d <= kDepth; d++) {
            if (best[d] == best[d - 1]) continue;
            changes++;
            // Closer and closer to the end of the iteration, where a late move may take over.
            for (long long before = (nodes[d] - nodes[d - 1]) / 2; before >= 1; before /= 2) {
                search.Clear();
                Limits stopAt;
                stopAt.nodes = nodes[d] - before;
                const Result r = search.Run(p, stopAt, nullptr, nullptr, nullptr);
                ASSERT_EQ(r.depth, d - 1) << fen;
                ASSERT_TRUE(IsLegal(p, r.best)) << fen;
                if (r.best == best[d]) {
                    kept++;
                    break;
                }
            }
        }
    }
    ASSERT_GT(changes, 0) << "no fixture changes its best move";
    EXPECT_GT(kept, 0) << changes << " changes of the best move, none kept by a stop";
}

// The game's history ----------------------------------------------------------------------

// White wins with two men and three kings against two kings. Its king can go 15-10 and
// back, Black's 32-28 and back; the game reached the position after 15-10 twice already
// (once by 14-10), so a third 15-10 draws.
struct RepeatedGame {
    Position before;  // White's king on 14 instead of 15
    Position root;    // the won position, White to move, for the second time
    Position tenth;   // the position after 15-10 (and 14-10)
    std::vector<uint64_t> keys;
};

RepeatedGame MakeRepeatedGame() {
    RepeatedGame g;
    g.before = FromFen("W:W6,K11,12,K14,K23:BK31,K32");
    Position p = g.before;
    const auto play = [&](const char* text) {
        g.keys.push_back(p.key);
        p = p.After(MoveOf(p, text));
    };
    play("14-10");
    g.tenth = p;
    play("32-28");
    play("10-15");
    play("28-32");
    play("15-10");
    play("32-28");
    play("10-15");
    play("28-32");
    g.root = p;
    return g;
}

TEST_F(StrongSearch, AWonPositionIsNotRepeatedIntoADraw) {
    const RepeatedGame g = MakeRepeatedGame();
    EXPECT_EQ(g.root, FromFen("W:W6,K11,12,K15,K23:BK31,K32"));
    EXPECT_EQ(g.root.After(MoveOf(g.root, "15-10")), g.tenth);
    search.SetHistory(g.keys.data(), int(g.keys.size()), int(g.keys.size()));
    for (int depth : {4, 12}) {
        search.Clear();
        search.SetHistory(g.keys.data(), int(g.keys.size()), int(g.keys.size()));
        const Result r = SearchToDepth(search, g.root, depth);
        EXPECT_NE(MoveText(g.root, r.best), "15-10") << depth;
        EXPECT_GT(r.score, 300) << depth;
    }
}

// The same game seen from Black after the second 15-10: the kings are lost unless Black goes
// back to a position of the game (32-28), which the search scores as the draw it becomes.
TEST_F(StrongSearch, ALostPositionIsHeldByRepetition) {
    const RepeatedGame g = MakeRepeatedGame();
    // Before, after 14-10, 32-28, 10-15 and 28-32; then 15-10 again to the root.
    const std::vector<uint64_t> keys(g.keys.begin(), g.keys.begin() + 5);
    const Position& root = g.tenth;
    search.SetHistory(keys.data(), int(keys.size()), int(keys.size()));
    const Result held = SearchToDepth(search, root, 10);
    EXPECT_EQ(MoveText(root, held.best), "32-28");
    EXPECT_EQ(held.score, 0);
    // Without the game the same position is lost.
    search.Clear();
    const Result lost = SearchToDepth(search, root, 10);
    EXPECT_LT(lost.score, -300);
}

// Eighty plies without a capture or a man's move draw the game.
TEST_F(StrongSearch, TheQuietPliesRuleIsKnown) {
    const Position kings = FromFen("W:WK6,K11,K15,K23:BK31,K32");
    search.SetHistory(nullptr, 0, 79);
    const Result drawn = SearchToDepth(search, kings, 8);
    EXPECT_EQ(drawn.score, 0);
    search.SetHistory(nullptr, 0, 0);
    EXPECT_GT(SearchToDepth(search, kings, 8).score, 300);

    // With men, a man's move starts the count again and the position stays won.
    const Position men = FromFen("W:W6,K11,12,K15,K23:BK31,K32");
    search.SetHistory(nullptr, 0, 79);
    const Result r = SearchToDepth(search, men, 8);
    EXPECT_GT(r.score, 300);
    EXPECT_TRUE((men.Men(WHITE) & Bit(r.best.from)) != 0) << MoveText(men, r.best);
}

}  // namespace
}  // namespace strong
