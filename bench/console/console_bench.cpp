// Speed of the console program's rules and search: perft from the starting position with
// the console build of the generator, and the computer's first move at depth 8.

#include <benchmark/benchmark.h>

#include "console/searcher.h"
#include "core/movegen.h"
#include "core/perft.h"

namespace {

// Leaves from the starting position, Black to move, two paths over the same pieces counted
// as two moves.
const long long kPerftLeaves[] = {7,      49,     302,     1469,     7361,     36768,
                                  179740, 845931, 3963680, 18391564, 85242128, 388623673};

void BM_Perft(benchmark::State& state) {
    const int depth = int(state.range(0));
    int board[55];
    TMoveGenerator.InitBoard(board);
    long long leaves = 0;
    for (auto _ : state) {
        leaves = Perft(board, BLACK, depth);
        benchmark::DoNotOptimize(leaves);
    }
    if (leaves != kPerftLeaves[depth - 1]) {
        state.SkipWithError("wrong leaf count");
        return;
    }
    state.counters["leaves"] = double(leaves);
    state.counters["leaves/s"] = benchmark::Counter(double(leaves) * double(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Perft)->Arg(4)->Arg(6)->Arg(8)->Arg(9)->Arg(10)->Arg(11)->Arg(12)->Unit(
    benchmark::kMillisecond);

void BM_SearchFromTheStart(benchmark::State& state) {
    const int depth = int(state.range(0));
    int board[55];
    TMoveGenerator.InitBoard(board);
    int move[MAX_MOVE_LENGTH];
    TSearcher.SetSearchDepth(depth);
    for (auto _ : state) {
        TSearcher.GetComputerMove(board, BLACK, move);
        benchmark::DoNotOptimize(move);
    }
    state.counters["nodes"] = double(TSearcher.Nodes());
    state.counters["evals"] = double(TSearcher.Evals());
    state.counters["selective depth"] = double(TSearcher.MaxPly());
    state.counters["nodes/s"] = benchmark::Counter(
        double(TSearcher.Nodes()) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(TSearcher.GetMoveInfoStr());
}
BENCHMARK(BM_SearchFromTheStart)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
