// Searchers on several threads sharing the table; rerun under ThreadSanitizer.
#include "engine/threads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "core/fen.h"
#include "core/threadstart.h"
#include "engine/benchpositions.h"
#include "tests/engine/engine_support.h"

namespace {

bool Legal(int* board, TPlayer side, int* move) {
    TMoveList list;
    TMoveGenerator.MakeMoveList(board, side, &list);
    for (int i = 0; i < list.NumMoves; i++)
        if (MoveVector(list.Moves[i]) == MoveVector(move)) return true;
    return false;
}

class SharedSearch : public EngineTest {
  protected:
    void TearDown() override {
        ThreadStartsAllowed = -1;
        TSearcher.Pool = nullptr;
        EngineTest::TearDown();
    }
    TSearchThreads threads;
};

// Eight searchers over every bench position: a legal move, the report on it, its depth done.
TEST_F(SharedSearch, EightThreadsOverTheBenchPositions) {
    TSearcher.Host.ClockMs = SteadyClockMs;
    threads.SetThreads(8);
    ASSERT_EQ(threads.Threads(), 8);
    TSearcher.Pool = &threads;
    TSearcher.timeLimit = LEVELS[7].TimeLimit;
    TSearcher.maxIterDepth = 11;
    for (const char* fen : BENCH_POSITIONS) {
        SCOPED_TRACE(fen);
        TPosition p;
        std::string error;
        ASSERT_TRUE(ParseFen(fen, p, error)) << error;
        HashTable->Flush();
        int move[MOVE_BUFFER_LENGTH] = {0};
        TSearcher.GetComputerMoveHash(p.Board, p.Turn, move);
        EXPECT_TRUE(Legal(p.Board, p.Turn, move));
        const std::string report = TSearcher.moveInfoStr;
        EXPECT_EQ(report.substr(0, MoveText(move).size() + 2), MoveText(move) + "  ") << report;
        EXPECT_NE(report.find("Depth:11/"), std::string::npos) << report;
    }
}

// One thread is the plain search: the same nodes, the same report.
TEST_F(SharedSearch, OneThreadSearchesAsWithoutHelpers) {
    TPosition p;
    std::string error;
    ASSERT_TRUE(ParseFen(BENCH_POSITIONS[3], p, error));
    TSearcher.maxIterDepth = 11;
    std::string reports[2];
    long long nodes[2];
    threads.SetThreads(4);
    threads.SetThreads(1);
    for (int run = 0; run < 2; run++) {
        TSearcher.Pool = run == 0 ? nullptr : &threads;
        HashTable->Flush();
        int move[MOVE_BUFFER_LENGTH] = {0};
        TSearcher.GetComputerMoveHash(p.Board, p.Turn, move);
        reports[run] = TSearcher.moveInfoStr;
        nodes[run] = TSearcher.nodes;
    }
    EXPECT_EQ(nodes[0], nodes[1]);
    EXPECT_EQ(reports[0], reports[1]);
}

// The result of a finished iteration is taken after its searcher has gone on: it must not
// point into the root list that the next iteration fills again.
TEST_F(SharedSearch, AKeptResultOutlivesItsRootList) {
    TestBoard board;
    TMoveGenerator.InitBoard(board.data());
    TMoveList list;
    TMoveGenerator.MakeMoveList(board.data(), BLACK, &list);
    const std::vector<int> chosen = MoveVector(list.Moves[3]);
    TSearcher.KeepCompleted(TMoveInfo{7, list.Moves[3], false, 0.0f});
    TMoveGenerator.MakeMoveList(board.data(), WHITE, &list);
    ASSERT_NE(MoveVector(list.Moves[3]), chosen);
    EXPECT_EQ(MoveVector(TSearcher.completedInfo.move), chosen);
    EXPECT_EQ(TSearcher.completedInfo.score, 7);
}

// A stop ends every searcher of an infinite search, and the move is legal.
TEST_F(SharedSearch, StopEndsAnEightThreadInfiniteSearch) {
    std::atomic<bool> stop{false}, ready{false};
    TSearcher.Host.ClockMs = SteadyClockMs;
    TSearcher.Host.StopRequest = &stop;
    TSearcher.Host.MoveReady = &ready;
    TSearcher.timeLimit = LEVELS[7].TimeLimit;
    threads.SetThreads(8);
    TSearcher.Pool = &threads;
    TestBoard board;
    TMoveGenerator.InitBoard(board.data());
    int move[MOVE_BUFFER_LENGTH] = {0};
    auto search = std::async(std::launch::async,
                             [&] { TSearcher.GetComputerMoveHash(board.data(), BLACK, move); });
    while (!ready.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(search.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    stop = true;
    // Only a guard against a hang; the time a stop takes is measured in bench/engine.
    ASSERT_EQ(search.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    search.get();
    EXPECT_TRUE(Legal(board.data(), BLACK, move));
    // Idle again, the helpers take the next search.
    stop = false;
    TSearcher.maxIterDepth = 9;
    TSearcher.GetComputerMoveHash(board.data(), BLACK, move);
    EXPECT_TRUE(Legal(board.data(), BLACK, move));
}

// Two writers storing different entries into one slot while a reader probes for both: every
// hit is one writer's entry whole, never fields of one with fields of the other.
TEST(SharedTable, EntriesAreNeverTorn) {
    THashTable table(1, 1);
    auto entryOf = [](int lock) {
        THashEntry e;
        e.lock = lock;
        e.bound = (unsigned char)(lock % 3);
        e.score = short(lock % 1000 - 500);
        e.bestMoveIndex = (signed char)(lock % 36);
        e.depth = short(lock % 400);
        e.fresh = 1;
        return e;
    };
    // The writers go on until the reader has seen enough hits, however the threads are run.
    std::atomic<bool> done{false};
    std::atomic<int> writing{0};
    auto writer = [&](int base) {
        for (int i = 0; !done.load(); i++) {
            THashEntry e = entryOf(base + i % 7);
            table.Add(e, 0);
            if (i == 0) writing++;
            if (i % 64 == 0) table.ReduceDepth();  // every slot written again, whole
        }
    };
    long long hits = 0, torn = 0;
    std::thread a(writer, 1000), b(writer, 2000);
    // The reader starts once both writers have, and is bounded by time, not by rounds: on a
    // busy or single core a writer may be scheduled late.
    std::thread reader([&] {
        while (writing.load() < 2) std::this_thread::yield();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (long long round = 0; hits < 20000; round++) {
            if (round % 1024 == 0) {
                if (std::chrono::steady_clock::now() > end) break;
                std::this_thread::yield();
            }
            for (int lock : {1000, 1003, 2000, 2005}) {
                THashEntry e;
                e.lock = lock;
                if (!table.Seek(e, 0)) continue;
                hits++;
                const THashEntry w = entryOf(lock);
                // Ageing lowers the depth and clears fresh; nothing else may differ.
                const bool aged =
                    e.depth == 0 || (e.depth <= w.depth && (w.depth - e.depth) % 4 == 0);
                if (e.bound != w.bound || e.score != w.score ||
                    e.bestMoveIndex != w.bestMoveIndex || !aged)
                    torn++;
            }
        }
    });
    reader.join();
    done = true;
    a.join();
    b.join();
    EXPECT_EQ(torn, 0);
    EXPECT_GT(hits, 0);
}

}  // namespace

// A count that needs a thread more than can be made is refused whole; the helpers already
// running stay, and with helpers added after searches every one takes the next search only.
TEST_F(SharedSearch, AThreadThatCannotStartKeepsTheOldCount) {
    const struct {
        int from, to;
        int allowed;  // thread starts that succeed
        bool set;
        int threads;
    } cases[] = {
        {1, 2, 0, false, 1}, {1, 8, 3, false, 1}, {4, 8, 3, false, 4},
        {8, 2, 0, true, 2},  {2, 6, 4, true, 6},
    };
    TSearcher.Host.ClockMs = SteadyClockMs;
    TSearcher.timeLimit = LEVELS[7].TimeLimit;
    TSearcher.maxIterDepth = 9;
    TestBoard board;
    TMoveGenerator.InitBoard(board.data());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        ThreadStartsAllowed = -1;
        ASSERT_TRUE(threads.SetThreads(c.from));
        ThreadStartsAllowed = c.allowed;
        EXPECT_EQ(threads.SetThreads(c.to), c.set);
        EXPECT_EQ(threads.Threads(), c.threads);
        ThreadStartsAllowed = -1;
        TSearcher.Pool = &threads;
        int move[MOVE_BUFFER_LENGTH] = {0};
        TSearcher.GetComputerMoveHash(board.data(), BLACK, move);
        EXPECT_TRUE(Legal(board.data(), BLACK, move));
        EXPECT_NE(std::string(TSearcher.moveInfoStr).find("Depth:9/"), std::string::npos)
            << TSearcher.moveInfoStr;
    }
}
