// The bitboard generator against the rules core's, in perft. Run a RelWithDebInfo build:
//   strong_bench --benchmark_counters_tabular=true
// "bulk" counts the last ply's moves without playing them (the core's Perft always does);
// "leaves" plays every move down to the leaves.
#include <benchmark/benchmark.h>

#include <string>

#include "core/fen.h"
#include "core/movegen.h"
#include "core/perft.h"
#include "core/position.h"
#include "strong/bitmovegen.h"
#include "strong/bitperft.h"
#include "strong/bitposition.h"

namespace {

struct BenchPosition {
    const char* name;
    const char* fen;
    int depth;
};

// The start; the engine bench's middle game, with kings and a capture pending; an ending of
// kings against men and kings.
const BenchPosition kPositions[] = {
    {"start", "B:W21-32:B1-12", 10},
    {"middle game", "W:WK3,15,19,22,23,26,27,28,31,32:B2,4,6,7,9,10,11,14,K29", 12},
    {"kings", "W:WK5,K10,K19,K27,22,25,29:BK2,K14,K23,6,9,11,12", 10},
};

// The position of the benchmark's argument; false, and the benchmark skipped, on a bad text.
bool Load(benchmark::State& state, TPosition& p) {
    std::string error;
    if (ParseFen(kPositions[state.range(0)].fen, p, error)) return true;
    state.SkipWithError(error.c_str());
    return false;
}

void Report(benchmark::State& state, const BenchPosition& b, uint64_t leaves) {
    state.SetLabel(std::string(b.name) + " depth " + std::to_string(b.depth));
    state.counters["leaves"] = double(leaves);
    state.counters["leaves/s"] = benchmark::Counter(double(leaves) * double(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}

void BM_CorePerftBulk(benchmark::State& state) {
    const BenchPosition& b = kPositions[state.range(0)];
    TPosition p;
    if (!Load(state, p)) return;
    long long leaves = 0;
    for (auto _ : state) benchmark::DoNotOptimize(leaves = Perft(p.Board, p.Turn, b.depth));
    Report(state, b, uint64_t(leaves));
}

// The core's generator with every leaf played, each child on a copy of the board as the core's
// Perft does.
long long CoreLeaves(int* board, TPlayer side, int depth, TMoveList* lists) {
    if (depth == 0) return 1;
    TMoveList& list = lists[depth];
    TMoveGenerator.MakeMoveList(board, side, &list);
    long long total = 0;
    for (int i = 0; i < list.NumMoves; i++) {
        int child[BOARD_SIZE];
        CopyBoard(child, board);
        PlayMove(child, list.Moves[i]);
        total += CoreLeaves(child, Other(side), depth - 1, lists);
    }
    return total;
}

void BM_CorePerftLeaves(benchmark::State& state) {
    const BenchPosition& b = kPositions[state.range(0)];
    TPosition p;
    if (!Load(state, p)) return;
    static TMoveList lists[MAX_PERFT_DEPTH + 1];
    long long leaves = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(leaves = CoreLeaves(p.Board, p.Turn, b.depth, lists));
    Report(state, b, uint64_t(leaves));
}

void BM_StrongPerftBulk(benchmark::State& state) {
    const BenchPosition& b = kPositions[state.range(0)];
    TPosition core;
    if (!Load(state, core)) return;
    const strong::Position p = strong::Position::FromCore(core);
    uint64_t leaves = 0;
    for (auto _ : state) benchmark::DoNotOptimize(leaves = strong::Perft(p, b.depth));
    Report(state, b, leaves);
}

void BM_StrongPerftLeaves(benchmark::State& state) {
    const BenchPosition& b = kPositions[state.range(0)];
    TPosition core;
    if (!Load(state, core)) return;
    const strong::Position p = strong::Position::FromCore(core);
    uint64_t leaves = 0;
    for (auto _ : state) benchmark::DoNotOptimize(leaves = strong::Perft(p, b.depth, false));
    Report(state, b, leaves);
}

// The library's perft copies each child position; this one plays and takes back moves on one.
uint64_t MakeUnmakeLeaves(strong::Position& p, int depth) {
    if (depth == 0) return 1;
    strong::MoveList list;
    strong::GenerateMoves(p, list);
    uint64_t total = 0;
    for (const strong::Move& move : list) {
        const strong::Undo undo = p.Play(move);
        total += MakeUnmakeLeaves(p, depth - 1);
        p.Unplay(move, undo);
    }
    return total;
}

uint64_t CopyMakeLeaves(const strong::Position& p, int depth) {
    if (depth == 0) return 1;
    strong::MoveList list;
    strong::GenerateMoves(p, list);
    uint64_t total = 0;
    for (const strong::Move& move : list) total += CopyMakeLeaves(p.After(move), depth - 1);
    return total;
}

void BM_StrongMakeUnmakeLeaves(benchmark::State& state) {
    const BenchPosition& b = kPositions[state.range(0)];
    TPosition core;
    if (!Load(state, core)) return;
    strong::Position p = strong::Position::FromCore(core);
    uint64_t leaves = 0;
    for (auto _ : state) benchmark::DoNotOptimize(leaves = MakeUnmakeLeaves(p, b.depth));
    Report(state, b, leaves);
}

void BM_StrongCopyMakeLeaves(benchmark::State& state) {
    const BenchPosition& b = kPositions[state.range(0)];
    TPosition core;
    if (!Load(state, core)) return;
    const strong::Position p = strong::Position::FromCore(core);
    uint64_t leaves = 0;
    for (auto _ : state) benchmark::DoNotOptimize(leaves = CopyMakeLeaves(p, b.depth));
    Report(state, b, leaves);
}

#define PERFT_BENCH(name) BENCHMARK(name)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)
PERFT_BENCH(BM_CorePerftBulk);
PERFT_BENCH(BM_StrongPerftBulk);
PERFT_BENCH(BM_CorePerftLeaves);
PERFT_BENCH(BM_StrongPerftLeaves);
PERFT_BENCH(BM_StrongCopyMakeLeaves);
PERFT_BENCH(BM_StrongMakeUnmakeLeaves);

}  // namespace

BENCHMARK_MAIN();
