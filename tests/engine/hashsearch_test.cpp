#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "tests/engine/engine_support.h"

namespace {

// Progress texts and the reports of finished iterations, as the host sees them.
struct Watch {
    std::vector<std::string> progress;
    std::vector<std::string> reports;  // moveInfoStr whenever a new iteration shows progress
    int lastDepth = -1;
    std::function<void()> onProgress;

    static void Sink(void* context, const char* text) {
        Watch& w = *static_cast<Watch*>(context);
        w.progress.push_back(text);
        if (TSearcher.iterDepth != w.lastDepth) {
            w.lastDepth = TSearcher.iterDepth;
            w.reports.push_back(TSearcher.moveInfoStr);
        }
        if (w.onProgress) w.onProgress();
    }
};

class HashSearch : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        TSearcher.Host.Progress = Watch::Sink;
        TSearcher.Host.ProgressContext = &watch;
    }
    std::string Search(TestBoard& board, TPlayer side) {
        const std::vector<int> before = board.snapshot();
        for (int& x : moveOut) x = -1;
        TSearcher.GetComputerMoveHash(board.data(), side, moveOut);
        EXPECT_EQ(board.snapshot(), before);
        return TSearcher.moveInfoStr;
    }
    bool MoveOutIsLegal(TestBoard& board, TPlayer side) {
        TMoveList list;
        TMoveGenerator.MakeMoveList(board.data(), side, &list);
        for (int i = 0; i < list.NumMoves; i++)
            if (MoveVector(list.Moves[i]) == MoveVector(moveOut)) return true;
        return false;
    }

    // The clock moves on by ms with the first progress line of every iteration.
    void IterationsTake(long ms) {
        advancedFor = 0;
        watch.onProgress = [this, ms] {
            if (TSearcher.iterDepth != advancedFor) {
                advancedFor = TSearcher.iterDepth;
                FakeClock::Now += ms;
            }
        };
    }

    Watch watch;
    int advancedFor = 0;
    int moveOut[MOVE_BUFFER_LENGTH];
};

TestBoard Start() {
    TestBoard board;
    TMoveGenerator.InitBoard(board.data());
    return board;
}

std::string Report(const char* move, int score, int depth, int maxPly, const char* seconds,
                   long long evals, long long nodes) {
    char text[200];
    std::snprintf(text, sizeof text, "%s  Score=%d  Depth:%d/%d  %s sec  Evals:%lld  Nodes:%lld",
                  move, score, depth, maxPly, seconds, evals, nodes);
    return text;
}

TEST_F(HashSearch, OnlyMoveIsPlayedWithoutSearch) {
    TestBoard board{{33, WMAN}, {38, BMAN}, {39, BMAN}};
    for (bool flags : {true, false}) {
        DefaultStopRequest = flags;
        DefaultMoveReady = flags;
        TSearcher.nodes = 77;
        TSearcher.timeLimit = 36000000;
        EXPECT_EQ(Search(board, WHITE), "11x2 only move");
        EXPECT_EQ(MoveVector(moveOut), (std::vector<int>{33, 38, 43}));
        EXPECT_EQ(TSearcher.nodes, 77);
        EXPECT_EQ(DefaultStopRequest.load(), flags);
        EXPECT_EQ(DefaultMoveReady.load(), flags);
        EXPECT_TRUE(FirstIteration);
        EXPECT_TRUE(watch.progress.empty());
    }
}

TEST_F(HashSearch, EasyPlaysTheTwoPlyMoveWithItsCounters) {
    TestBoard board = Start();
    TMoveInfo plain = TSearcher.AlphaBeta0(board.data(), 20, BLACK);
    const std::string move = MoveText(plain.move);
    const long long evals = TSearcher.evals, nodes = TSearcher.nodes;
    const int maxPly = TSearcher.maxPly;

    DefaultStopRequest = true;
    TSearcher.timeLimit = LEVELS[0].TimeLimit;
    EXPECT_EQ(Search(board, BLACK),
              Report(move.c_str(), plain.score, 2, maxPly, "0", evals, nodes));
    EXPECT_EQ(MoveText(moveOut), move);
    EXPECT_FALSE(DefaultStopRequest.load());
    EXPECT_TRUE(DefaultMoveReady.load());
    EXPECT_TRUE(watch.progress.empty());
}

TEST_F(HashSearch, DepthLimitedSearchIsReproducible) {
    TestBoard board = Start();
    TSearcher.maxIterDepth = 11;
    TSearcher.timeLimit = LEVELS[7].TimeLimit;  // a limit the clock never reaches
    const std::string first = Search(board, BLACK);
    const long long nodes = TSearcher.nodes;
    EXPECT_NE(first.find("Depth:11/"), std::string::npos) << first;
    EXPECT_TRUE(MoveOutIsLegal(board, BLACK));
    EXPECT_EQ(AUTOMATIC_SEARCH_DEEPENING, 1);
    EXPECT_EQ(SINGULAR_EXTENSION, 2);
    EXPECT_FALSE(FirstIteration);
    EXPECT_EQ(watch.reports.size(), 2u);  // progress seen during iterations 9 and 11

    // A new game empties the table and the killers; the same search is then repeated exactly.
    HashTable->Flush();
    TKillers.ClearKillers();
    EXPECT_EQ(Search(board, BLACK), first);
    EXPECT_EQ(TSearcher.nodes, nodes);

    // Below the first iteration only the two-ply search is made.
    TSearcher.maxIterDepth = 8;
    EXPECT_NE(Search(board, BLACK).find("Depth:2/"), std::string::npos);
}

// A depth and a time limit together: the search ends at whichever comes first. Each iteration
// takes 0.6 s on the clock.
TEST_F(HashSearch, DepthAndTimeLimitsEndAtTheFirst) {
    const struct {
        int maxDepth;
        int timeLimit;
        const char* depth;  // of the report on the move
    } cases[] = {
        {40, 0, "Depth:2/"}, {9, 1, "Depth:9/"}, {17, 1, "Depth:11/"}, {13, 5, "Depth:13/"}};
    for (const auto& c : cases) {
        SetUp();
        TestBoard board = Start();
        TSearcher.maxIterDepth = c.maxDepth;
        TSearcher.timeLimit = c.timeLimit;
        IterationsTake(600);
        const std::string report = Search(board, BLACK);
        EXPECT_NE(report.find(c.depth), std::string::npos) << c.maxDepth << " " << report;
    }
}

TEST_F(HashSearch, NewIterationsStartOnlyWithinTheTimeLimit) {
    TestBoard board = Start();
    TSearcher.timeLimit = 1;
    // Each iteration takes 0.6 s on the clock: 9 ends at 0.6 s, 11 at 1.2 s, and no 13.
    IterationsTake(600);
    const std::string report = Search(board, BLACK);
    EXPECT_NE(report.find("Depth:11/"), std::string::npos) << report;
    ASSERT_EQ(watch.reports.size(), 2u);
    // The report of iteration 9 ended before a second had passed: no rate.
    EXPECT_NE(watch.reports[1].find("Depth:9/"), std::string::npos);
    EXPECT_NE(watch.reports[1].find(" 0.6 sec "), std::string::npos) << watch.reports[1];
    EXPECT_EQ(watch.reports[1].find("n/s"), std::string::npos);
    // Iteration 11 ended 1.2 s after the start: nodes per second are appended.
    char rate[64];
    std::snprintf(rate, sizeof rate, "  Nodes:%lld %lld n/s", TSearcher.nodes,
                  (long long)(double(TSearcher.nodes) / double(1.2f)));
    EXPECT_EQ(report.substr(report.size() - std::strlen(rate)), rate);
    EXPECT_NE(report.find(" 1.2 sec "), std::string::npos) << report;
}

TEST_F(HashSearch, StopDuringAnIterationKeepsTheLastFinishedOne) {
    TestBoard board = Start();
    TSearcher.timeLimit = LEVELS[7].TimeLimit;
    for (int stopAt : {9, 13}) {
        HashTable->Flush();
        std::string reportBefore;
        std::vector<int> moveBefore;
        watch = Watch{};
        watch.onProgress = [&] {
            if (TSearcher.iterDepth == stopAt && moveBefore.empty()) {
                EXPECT_TRUE(DefaultMoveReady.load());
                reportBefore = TSearcher.moveInfoStr;
                moveBefore = MoveVector(moveOut);
                DefaultStopRequest = true;
            }
        };
        const std::string report = Search(board, BLACK);
        ASSERT_FALSE(moveBefore.empty()) << stopAt;
        EXPECT_EQ(report, reportBefore);
        EXPECT_EQ(MoveVector(moveOut), moveBefore);
        const std::string depth = stopAt == 9 ? "Depth:2/" : "Depth:11/";
        EXPECT_NE(report.find(depth), std::string::npos) << report;
        EXPECT_TRUE(MoveOutIsLegal(board, BLACK));
        EXPECT_TRUE(DefaultStopRequest.load());  // only the next search clears it
    }
}

TEST_F(HashSearch, RootKnownAsAWinIsAnsweredFromTheTable) {
    TestBoard board = Start();
    int k1, k2;
    HashTable->GenerateKey(board.data(), BLACK, k1, k2);
    struct Case {
        const char* what;
        int bound, score, best, depth;
        bool answered;
    } cases[] = {
        {"exact win, two plies deeper", 0, 9990, 3, 70, true},
        {"exact loss, deeper still", 0, -9980, 6, 90, true},
        {"not deep enough", 0, 9990, 3, 69, false},
        {"not a win or loss", 0, 9500, 3, 90, false},
        {"only a bound", 1, 9990, 3, 90, false},
        {"best move out of the list", 0, 9990, 7, 90, false},
    };
    for (Case c : cases) {
        HashTable->Flush();
        THashEntry e{(unsigned char)c.bound, k2, short(c.score), (signed char)c.best,
                     short(c.depth),         0};
        HashTable->Add(e, k1);
        TSearcher.nodes = 0;
        FirstIteration = true;
        TMoveInfo info = TSearcher.AlphaBetaHash0(board.data(), 50, BLACK, 10000, -10000);
        if (c.answered) {
            EXPECT_EQ(TSearcher.nodes, 1) << c.what;
            EXPECT_EQ(info.score, c.score) << c.what;
            EXPECT_EQ(info.move, TSearcher.moveLists[0].Moves[c.best]) << c.what;
            EXPECT_FALSE(info.interrupted);
        } else {
            EXPECT_GT(TSearcher.nodes, 100) << c.what;
        }
    }

    // Every iteration of a move is answered the same way while the entry is deep enough.
    HashTable->Flush();
    THashEntry e{0, k2, 9990, 3, 500, 0};
    HashTable->Add(e, k1);
    TSearcher.timeLimit = LEVELS[7].TimeLimit;
    const std::string report = Search(board, BLACK);
    EXPECT_EQ(report, "10-15  Score=win in 10  Depth:47/0  0 sec  Evals:0  Nodes:20");
}

TEST_F(HashSearch, WinIsReportedAtTheSameDistanceFromEveryIteration) {
    // White wins in six: the last Black piece has no move at ply 7.
    TestBoard board{{20, WMAN}, {11, WKING}, {40, WKING}, {41, BMAN}};
    TMoveInfo plain = TSearcher.AlphaBeta0(board.data(), 120, WHITE);
    ASSERT_EQ(plain.score, 10000 - 6);

    TSearcher.maxIterDepth = 17;
    TSearcher.timeLimit = LEVELS[7].TimeLimit;
    watch.reports.clear();
    const std::string last = Search(board, WHITE);
    watch.reports.push_back(last);
    ASSERT_EQ(watch.reports.size(), 6u);  // the two-ply report, then iterations 9 to 17
    for (size_t i = 1; i < watch.reports.size(); i++)
        EXPECT_NE(watch.reports[i].find("Score=win in 6  "), std::string::npos) << watch.reports[i];
    EXPECT_TRUE(MoveOutIsLegal(board, WHITE));

    // The next move of the same game reads the entries stored at other plies.
    int reply[MOVE_BUFFER_LENGTH];
    TMoveGenerator.MakeMove(moveOut, board.data());
    TMoveList list;
    TMoveGenerator.MakeMoveList(board.data(), BLACK, &list);
    ASSERT_GT(list.NumMoves, 0);
    TSearcher.GetComputerMoveHash(board.data(), BLACK, reply);
    TMoveGenerator.MakeMove(reply, board.data());
    watch.reports.clear();
    const std::string next = Search(board, WHITE);
    EXPECT_NE(next.find("Score=win in 4  "), std::string::npos) << next;
    for (size_t i = 1; i < watch.reports.size(); i++)
        EXPECT_NE(watch.reports[i].find("Score=win in 4  "), std::string::npos) << watch.reports[i];
}

TEST_F(HashSearch, InfiniteLevelRunsToFortySevenPliesWithinTheStorage) {
    TestBoard board{{24, WKING}, {40, BKING}};
    TSearcher.timeLimit = LEVELS[7].TimeLimit;
    const std::string report = Search(board, WHITE);
    EXPECT_NE(report.find("Depth:47/"), std::string::npos) << report;
    EXPECT_LE(TSearcher.maxPly, MAX_PLY - 1);
    EXPECT_TRUE(MoveOutIsLegal(board, WHITE));
}

TEST_F(HashSearch, DeepestLinesStayWithinThePerPlySlots) {
    // Started far from the root with much depth left, the lines would run past ply 49; the
    // hash search hands over to the plain search at ply 48, which evaluates at ply 49.
    TestBoard board{{24, WKING}, {40, BKING}};
    int k1, k2;
    HashTable->GenerateKey(board.data(), WHITE, k1, k2);
    for (int ply : {30, 40, 47, 48}) {
        HashTable->Flush();
        TSearcher.maxPly = 0;
        const std::vector<int> before = board.snapshot();
        const int v = TSearcher.AlphaBetaHash(board.data(), 250, WHITE, -10000, 10000, ply, k1, k2,
                                              MaterialOf(board.data()));
        EXPECT_EQ(TSearcher.maxPly, MAX_PLY - 1) << ply;
        EXPECT_GT(v, -9500);
        EXPECT_LT(v, 9500);
        EXPECT_EQ(board.snapshot(), before);
    }
}

TEST_F(HashSearch, ProgressLines) {
    TestBoard board = Start();
    TSearcher.maxIterDepth = 9;
    TSearcher.timeLimit = LEVELS[7].TimeLimit;
    Search(board, BLACK);
    // Iteration 9 on an empty table: a line after every root move but the last, from the
    // second one on, naming the best so far and the next move by their list positions.
    ASSERT_EQ(watch.progress.size(), 5u);
    for (size_t i = 0; i < watch.progress.size(); i++) {
        const std::string& line = watch.progress[i];
        EXPECT_EQ(line.substr(0, 5), "Best ") << line;
        char next[16];
        std::snprintf(next, sizeof next, "(%zu/7)  ", i + 3);
        EXPECT_NE(line.find(next), std::string::npos) << line;
        EXPECT_NE(line.find("/7) Score="), std::string::npos) << line;
        EXPECT_NE(line.find("  Depth:9/"), std::string::npos) << line;
        EXPECT_NE(line.find(" sec  Evals:"), std::string::npos) << line;
    }
    // The next move from the same position finds the root in the table: a line before the
    // first move, and after it.
    watch.progress.clear();
    Search(board, BLACK);
    ASSERT_EQ(watch.progress.size(), 7u);
    EXPECT_NE(watch.progress[0].find("(1/7) Score="), std::string::npos);
    EXPECT_NE(watch.progress[0].find("(1/7)  "), std::string::npos);
    EXPECT_NE(watch.progress[1].find("(2/7)  "), std::string::npos);
}

// One node of the hash search, searched on its own.
class HashNode : public EngineTest {
  protected:
    int Node(TestBoard& board, TPlayer side, int depth, int alpha, int beta, int ply) {
        int k1, k2;
        HashTable->GenerateKey(board.data(), side, k1, k2);
        return TSearcher.AlphaBetaHash(board.data(), depth, side, alpha, beta, ply, k1, k2,
                                       MaterialOf(board.data()));
    }
    // The entry of the position, or of the position after move when one is given.
    static bool Stored(TestBoard& board, TPlayer side, THashEntry& entry, int* move = nullptr) {
        int k1, k2;
        HashTable->GenerateKey(board.data(), side, k1, k2);
        if (move) HashTable->UpdateKey(board.data(), move, k1, k2);
        entry.lock = k2;
        return HashTable->Seek(entry, k1);
    }
    static void Put(TestBoard& board, TPlayer side, int bound, int score, int best, int depth) {
        int k1, k2;
        HashTable->GenerateKey(board.data(), side, k1, k2);
        THashEntry e{(unsigned char)bound, k2, short(score), (signed char)best, short(depth), 0};
        HashTable->Add(e, k1);
    }
    static int StaticEval(TestBoard& board, TPlayer side) {
        const TMaterial m = MaterialOf(board.data());
        return m.GetPosEval(side, board.data()) + m.GetMatEval(side);
    }
};

TEST_F(HashNode, AnswersFromTheTableFromPlySixOn) {
    TestBoard board = Start();
    struct Case {
        const char* what;
        int bound, score, depth, ply;
        bool answered;
        int value;
    } cases[] = {
        {"exact, deep enough", 0, 50, 40, 6, true, 50},
        {"exact, one unit short", 0, 50, 39, 6, false, 0},
        {"exact, but above ply 6", 0, 50, 90, 5, false, 0},
        {"lower bound at beta", 1, 100, 40, 6, true, 100},
        {"lower bound below beta", 1, 99, 40, 6, false, 0},
        {"upper bound at alpha", 2, -100, 40, 6, true, -100},
        {"upper bound above alpha", 2, -99, 40, 6, false, 0},
        {"win kept relative to its node", 0, 9990, 40, 8, true, 9982},
        {"loss kept relative to its node", 0, -9990, 40, 8, true, -9982},
    };
    for (const Case& c : cases) {
        HashTable->Flush();
        Put(board, BLACK, c.bound, c.score, 0, c.depth);
        TSearcher.nodes = 0;
        // 45 units: an entry of 40 (45 less its fraction of a ply) is deep enough.
        const int v = Node(board, BLACK, 45, -100, 100, c.ply);
        if (c.answered) {
            EXPECT_EQ(TSearcher.nodes, 1) << c.what;
            EXPECT_EQ(v, c.value) << c.what;
        } else {
            EXPECT_GT(TSearcher.nodes, 1) << c.what;
        }
    }
}

TEST_F(HashNode, StoresWinsRelativeToItselfAndForcedNodesDeeper) {
    // White's only move takes Black's last piece: the opponent has no move at ply 7.
    TestBoard board{{28, WMAN}, {33, BMAN}};
    EXPECT_EQ(Node(board, WHITE, 45, -10000, 10000, 6), 10000 - 6);
    THashEntry e;
    ASSERT_TRUE(Stored(board, WHITE, e));
    EXPECT_EQ(int(e.bound), 0);
    EXPECT_EQ(int(e.score), 10000);  // 9994 + the ply it was found at
    EXPECT_EQ(int(e.bestMoveIndex), 0);
    EXPECT_EQ(int(e.depth), 46);  // one unit more for the only move
}

TEST_F(HashNode, FutilityReductionAndItsReSearch) {
    // White's one man must take two of Black's three men: far behind before the capture.
    TestBoard board{{20, WMAN}, {24, BMAN}, {33, BMAN}, {16, BMAN}};
    const int s = StaticEval(board, WHITE);

    // Called with 30, plus 1 for the only move: the plain search below reaches 3 plies
    // further, or 2 when the node is reduced and the move is not searched again.
    struct Case {
        const char* what;
        int ply, alpha, beta;
        int storedDepth, reach, bound;
    } cases[] = {
        {"not reduced above ply 6", 5, s + 80, 10000, 31, 3, 0},
        {"not reduced when less than 80 below alpha", 6, s + 79, 10000, 31, 3, 0},
        // Reduced: stored two plies below its depth; the move reached alpha, so it was
        // searched again at full depth.
        {"reduced, the move reaches alpha", 6, s + 80, 10000, 11, 3, 0},
        // The capture comes out near 0: it reaches a beta of -50 (a window narrow enough
        // to reduce the child in turn would hide the full-depth search).
        {"reduced, the move reaches beta", 6, s + 80, -50, 11, 3, 1},
        {"reduced, the move fails low", 6, 1000, 10000, 11, 2, 2},
    };
    for (const Case& c : cases) {
        HashTable->Flush();
        TSearcher.maxPly = 0;
        const int v = Node(board, WHITE, 30, c.alpha, c.beta, c.ply);
        // A node failing low returns alpha.
        EXPECT_EQ(v > c.alpha, c.bound != 2) << c.what;
        EXPECT_EQ(v >= c.beta, c.bound == 1) << c.what;
        EXPECT_EQ(TSearcher.maxPly - c.ply, c.reach) << c.what;
        THashEntry node;
        ASSERT_TRUE(Stored(board, WHITE, node)) << c.what;
        EXPECT_EQ(int(node.depth), c.storedDepth) << c.what;
        EXPECT_EQ(int(node.bound), c.bound) << c.what;
    }
}

TEST_F(HashNode, FirstMoveOfAKnownNodeWithManyMovesGoesDeeper) {
    TestBoard board = Start();
    TMoveList list;
    TMoveGenerator.MakeMoveList(board.data(), BLACK, &list);
    ASSERT_EQ(list.NumMoves, 7);
    const int hashMove = 4;
    for (bool known : {false, true}) {
        HashTable->Flush();
        TKillers.ClearKillers();
        if (known) Put(board, BLACK, 2, 0, hashMove, 0);  // found, too shallow to answer
        Node(board, BLACK, 50, -10000, 10000, 6);
        for (int i = 0; i < list.NumMoves; i++) {
            THashEntry child;
            ASSERT_TRUE(Stored(board, BLACK, child, list.Moves[i])) << i;
            // The first searched move gets SINGULAR_EXTENSION on top of the ply it costs.
            EXPECT_EQ(int(child.depth), known && i == hashMove ? 42 : 40) << known << " " << i;
        }
    }
}

TEST_F(HashSearch, FirstRootMoveGoesDeeperFromTheSecondIteration) {
    TestBoard board = Start();
    TMoveList list;
    TMoveGenerator.MakeMoveList(board.data(), BLACK, &list);
    const int hashMove = 2;
    int k1, k2;
    HashTable->GenerateKey(board.data(), BLACK, k1, k2);
    struct Case {
        bool found, first;
        int depth;
    } cases[] = {{true, false, 44}, {true, true, 40}, {false, false, 40}};
    for (const Case& c : cases) {
        HashTable->Flush();
        TKillers.ClearKillers();
        for (int& r : TSearcher.rootScore) r = 0;
        if (c.found) {
            THashEntry e{2, k2, 0, (signed char)hashMove, 0, 0};
            HashTable->Add(e, k1);
        }
        FirstIteration = c.first;
        TSearcher.AlphaBetaHash0(board.data(), 50, BLACK, 10000, -10000);
        const int first = c.found ? hashMove : TSearcher.moveIndex[0][0];
        int c1 = k1, c2 = k2;
        HashTable->UpdateKey(board.data(), list.Moves[first], c1, c2);
        THashEntry child;
        child.lock = c2;
        ASSERT_TRUE(HashTable->Seek(child, c1));
        EXPECT_EQ(int(child.depth), c.depth) << c.found << c.first;
    }
    FirstIteration = true;
}

TEST(HashSearchText, ProgressLineLayout) {
    int best[] = {33, 28, 0}, next[] = {32, 28, 24, 0};
    TSearcher.iterDepth = 11;
    TSearcher.maxPly = 17;
    TSearcher.evals = 5;
    TSearcher.nodes = 6;
    std::string line;
    TSearcher.Host = TEngineHost{};
    TSearcher.Host.ProgressContext = &line;
    TSearcher.Host.Progress = [](void* context, const char* text) {
        *static_cast<std::string*>(context) = text;
    };
    TSearcher.PrintIntermetdiateInfo(TMoveInfo{9997, best, false, 0.5f}, 3, 5, next, 9);
    EXPECT_EQ(line,
              "Best 11-16(3/9) Score=win in 3  Depth:11/17  12x19(5/9)  0.5 sec  Evals:5  Nodes:6");
    TSearcher.PrintIntermetdiateInfo(TMoveInfo{-40, next, false, 12.25f}, 1, 2, best, 2);
    EXPECT_EQ(line, "Best 12x19(1/2) Score=-40  Depth:11/17  11-16(2/2)  12 sec  Evals:5  Nodes:6");
    TSearcher.Host = TEngineHost{};
}

}  // namespace
