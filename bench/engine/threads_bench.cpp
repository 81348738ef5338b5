// Searchers on several threads sharing the table, over the bench positions: nodes per second
// and the time to complete a depth, per thread count; and how long a stop takes to end an
// infinite search. A small program rather than a timed test; run a Release build:
//   threads_bench [--depth D] [--hash MB] [--threads 1,2,4,8,15] [--stops N]
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/fen.h"
#include "engine/benchpositions.h"
#include "engine/hashtable.h"
#include "engine/killers.h"
#include "engine/searcher.h"
#include "engine/threads.h"

namespace {

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Processor time of the whole process, every thread.
double CpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct TRun {
    double seconds = 0;
    long long nodes = 0;
    long long longest = 0;  // summed over the positions: the busiest searcher's nodes
};

TSearchThreads Pool;

void UseThreads(int threads) {
    Pool.SetThreads(threads);
    TSearcher.Pool = threads > 1 ? &Pool : nullptr;
}

// Every bench position to depth, each on an emptied table.
TRun ToDepth(int depth) {
    TRun run;
    for (const char* fen : BENCH_POSITIONS) {
        TPosition p;
        std::string error;
        ParseFen(fen, p, error);
        HashTable->Flush();
        TKillers.ClearKillers();
        TSearcher.maxIterDepth = depth;
        TSearcher.timeLimit = LEVELS[7].TimeLimit;
        int move[MOVE_BUFFER_LENGTH] = {0};
        const double start = Now();
        TSearcher.GetComputerMoveHash(p.Board, p.Turn, move);
        run.seconds += Now() - start;
        run.nodes += TSearcher.nodes;
        run.longest += TSearcher.Pool != nullptr ? Pool.longestNodes : TSearcher.nodes;
    }
    return run;
}

// Milliseconds from a stop request to the end of an infinite search of the start position.
double StopLatencyMs(int runs) {
    std::atomic<bool> stop{false}, ready{false};
    TSearcher.Host.StopRequest = &stop;
    TSearcher.Host.MoveReady = &ready;
    TSearcher.maxIterDepth = 0;
    TSearcher.timeLimit = LEVELS[7].TimeLimit;
    double worst = 0;
    for (int r = 0; r < runs; r++) {
        TPosition p;
        StartPosition(p);
        HashTable->Flush();
        int move[MOVE_BUFFER_LENGTH] = {0};
        ready = false;
        double stoppedAt = 0;
        std::thread search([&] { TSearcher.GetComputerMoveHash(p.Board, p.Turn, move); });
        while (!ready.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(300 + 97 * r));
        stoppedAt = Now();
        stop = true;
        search.join();
        const double ms = (Now() - stoppedAt) * 1000.0;
        if (ms > worst) worst = ms;
    }
    TSearcher.Host = TEngineHost{};
    return worst;
}

}  // namespace

int main(int argc, char** argv) {
    int depth = 19, hashMb = 64, stops = 10;
    std::vector<int> counts{1, 2, 4, 8, 15};
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--depth") == 0) depth = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--hash") == 0) hashMb = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--stops") == 0) stops = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--threads") == 0) {
            counts.clear();
            for (const char* s = argv[i + 1]; *s != 0;) {
                counts.push_back(std::atoi(s));
                while (*s != 0 && *s != ',') s++;
                if (*s == ',') s++;
            }
        }
    }
    THashTable* table = THashTable::Create(THashTable::BucketsForMegabytes(hashMb));
    if (table == nullptr) {
        std::fprintf(stderr, "no memory for a %d MiB table\n", hashMb);
        return 1;
    }
    delete HashTable;
    HashTable = table;
    std::printf("%u hardware threads; %d positions to depth %d; table %d MiB (%d entries)\n",
                std::thread::hardware_concurrency(), BENCH_POSITION_COUNT, depth, hashMb,
                table->bucketCount);
    // "x 1 nodes": the busiest searcher's nodes against one thread's, the time the search
    // takes when every thread has a core of its own; "cpu": cores the run kept busy.
    std::printf("%7s %10s %9s %14s %9s %10s %6s %14s\n", "threads", "seconds", "x 1 time",
                "nodes/s", "x 1 nps", "x 1 nodes", "cpu", "busiest nodes");
    TRun one;
    for (int threads : counts) {
        UseThreads(threads);
        const double cpu0 = CpuSeconds();
        const TRun run = ToDepth(depth);
        const double cpu = (CpuSeconds() - cpu0) / run.seconds;
        if (threads == counts.front()) one = run;
        const double nps = double(run.nodes) / run.seconds;
        std::printf("%7d %10.2f %9.3f %14.0f %9.2f %10.3f %6.1f %14lld\n", threads, run.seconds,
                    run.seconds / one.seconds, nps, nps / (double(one.nodes) / one.seconds),
                    double(run.longest) / double(one.longest), cpu, run.longest);
        std::fflush(stdout);
    }
    if (stops > 0) {
        for (int threads : {8, 15}) {
            UseThreads(threads);
            std::printf("stop of an infinite search, %d threads: worst of %d %.1f ms\n", threads,
                        stops, StopLatencyMs(stops));
        }
    }
    UseThreads(1);
    return 0;
}
