// The strong engine's search: time to a depth and nodes per second over the classic engine's
// bench positions at 1 and 8 threads, and the depth reached in 100 ms and 1 s from the start
// and a middle game. Run a RelWithDebInfo build:
//   strong_search_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <string>

#include "core/fen.h"
#include "engine/benchpositions.h"
#include "strong/search.h"

namespace {

strong::Position Load(const char* fen) {
    TPosition core;
    std::string error;
    ParseFen(fen, core, error);
    return strong::Position::FromCore(core);
}

// Every bench position searched to the depth from an empty table; the time is the sum.
void BM_TimeToDepth(benchmark::State& state) {
    const int threads = int(state.range(0));
    const int depth = int(state.range(1));
    strong::Search search;
    if (!search.SetThreads(threads)) {
        state.SkipWithError("threads");
        return;
    }
    long long nodes = 0;
    double ms = 0;
    int selDepth = 0;
    for (auto _ : state) {
        for (int i = 0; i < BENCH_POSITION_COUNT; i++) {
            search.Clear();
            strong::Limits limits;
            limits.depth = depth;
            const strong::Result r =
                search.Run(Load(BENCH_POSITIONS[i]), limits, nullptr, nullptr, nullptr);
            nodes += r.nodes;
            ms += r.timeMs;
            selDepth += r.selDepth;
        }
    }
    const double runs = double(state.iterations());
    state.SetLabel(std::to_string(threads) + " threads, depth " + std::to_string(depth));
    state.counters["nodes"] = double(nodes) / runs;
    state.counters["Mnps"] = ms > 0 ? double(nodes) / ms / 1000 : 0;
    state.counters["ms/pos"] = ms / runs / BENCH_POSITION_COUNT;
    state.counters["seldepth"] = selDepth / runs / BENCH_POSITION_COUNT;
}
BENCHMARK(BM_TimeToDepth)
    ->Args({1, 16})
    ->Args({8, 16})
    ->Args({1, 20})
    ->Args({8, 20})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

struct Timed {
    const char* name;
    const char* fen;
};

const Timed kTimed[] = {
    {"start", "B:W21-32:B1-12"},
    {"middle game", "B:W14,15,20-23,26,29,31,32:B1,2,5,7,8,11-13,16,24"},
};

// The depth of the last iteration completed in a fixed time for the move.
void BM_DepthInTime(benchmark::State& state) {
    const Timed& t = kTimed[state.range(0)];
    const int ms = int(state.range(1));
    const int threads = int(state.range(2));
    strong::Search search;
    search.SetThreads(threads);
    strong::Result r;
    for (auto _ : state) {
        search.Clear();
        strong::Limits limits;
        limits.moveTimeMs = ms;
        r = search.Run(Load(t.fen), limits, nullptr, nullptr, nullptr);
    }
    state.SetLabel(std::string(t.name) + ", " + std::to_string(ms) + " ms, " +
                   std::to_string(threads) + " threads");
    state.counters["depth"] = r.depth;
    state.counters["seldepth"] = r.selDepth;
    state.counters["Mnps"] = r.timeMs > 0 ? double(r.nodes) / r.timeMs / 1000 : 0;
}
BENCHMARK(BM_DepthInTime)
    ->ArgsProduct({{0, 1}, {100, 1000}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
