// Speed of the strong engine on one core. Run a Release build:
//   engine_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include "core/movegen.h"
#include "core/position.h"
#include "engine/evaluation.h"
#include "engine/hashtable.h"
#include "engine/killers.h"
#include "engine/searcher.h"

namespace {

// Times the engine from its smallest steps up to whole moves: making and undoing a move with its
// material, static evaluation, a plain search, then the hash search bounded by depth or by time.
// Boards are set up before timing starts. The searches all go through the shared TSearcher, so
// settings and tables left by one run would reach the next; the hash benchmarks therefore set
// their limits and clear the tables before each search.
void StartPosition(int* board) {
    TMoveGenerator.InitBoard(board);
}

// A middle game with kings and pending captures.
void MiddleGame(int* board) {
    ClearBoard(board);
    const int white[] = {10, 11, 14, 15, 16, 20, 21, 24, 29};
    const int black[] = {30, 33, 34, 35, 38, 39, 41, 43};
    for (int s : white) board[s] = WMAN;
    for (int s : black) board[s] = BMAN;
    // The kings' squares, 13 and 42, are in neither list of men, so no man is overwritten.
    board[13] = BKING;
    board[42] = WKING;
}

void BM_MakeAndUndoWithMaterial(benchmark::State& state) {
    int board[BOARD_SIZE];
    state.range(0) == 0 ? StartPosition(board) : MiddleGame(board);
    const TPlayer side = state.range(0) == 0 ? BLACK : WHITE;
    TMoveList list;
    // One list serves the whole run, because each move is undone before the next is made and the
    // board is back as it was.
    TMoveGenerator.MakeMoveList(board, side, &list);
    TMaterial material;
    material.SetBoard(board);
    int saved[MOVE_BUFFER_LENGTH];
    for (auto _ : state) {
        for (int i = 0; i < list.NumMoves; i++) {
            // UndoMove takes no material, so the changes go to a copy and the parent's stays valid
            // for the next move.
            TMaterial child = material;
            TSearcher.MakeMoveAndMaterialEvaluation(board, list.Moves[i], saved, child);
            benchmark::DoNotOptimize(child);
            TSearcher.UndoMove(board, list.Moves[i], saved);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * list.NumMoves);
}
BENCHMARK(BM_MakeAndUndoWithMaterial)->Arg(0)->Arg(1);

void BM_StaticEvaluation(benchmark::State& state) {
    int boards[2][BOARD_SIZE];
    StartPosition(boards[0]);
    MiddleGame(boards[1]);
    TMaterial material[2];
    for (int b = 0; b < 2; b++) material[b].SetBoard(boards[b]);
    for (auto _ : state) {
        for (int b = 0; b < 2; b++)
            for (TPlayer side : {WHITE, BLACK})
                benchmark::DoNotOptimize(material[b].GetPosEval(side, boards[b]) +
                                         material[b].GetMatEval(side));
    }
    // Two boards for two sides make 4 evaluations an iteration.
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_StaticEvaluation);

// The plain search, 6 plies from the starting position.
void BM_AlphaBeta0Depth60(benchmark::State& state) {
    int board[BOARD_SIZE];
    StartPosition(board);
    long long nodes = 0;
    for (auto _ : state) {
        // Zeroed before each search, so that the sum below adds this search's nodes alone.
        TSearcher.nodes = TSearcher.evals = 0;
        TSearcher.maxPly = 0;
        // Depth is given in tenths of a ply: 60 is 6 plies.
        benchmark::DoNotOptimize(TSearcher.AlphaBeta0(board, 60, BLACK));
        nodes += TSearcher.nodes;
    }
    state.counters["nodes"] = double(nodes) / double(state.iterations());
    state.counters["nodes/s"] = benchmark::Counter(double(nodes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AlphaBeta0Depth60);

// The hash search from the starting position up to the given nominal depth, on an empty table.
void BM_HashSearchToDepth(benchmark::State& state) {
    int board[BOARD_SIZE], move[42];
    StartPosition(board);
    long long nodes = 0;
    for (auto _ : state) {
        // Emptying the tables is kept off the clock, yet needed each time: entries left by the
        // last iteration would shorten this search.
        state.PauseTiming();
        HashTable->Flush();
        TKillers.ClearKillers();
        TSearcher.maxIterDepth = int(state.range(0));
        TSearcher.timeLimit = LEVELS[7].TimeLimit;
        state.ResumeTiming();
        TSearcher.GetComputerMoveHash(board, BLACK, move);
        nodes += TSearcher.nodes;
    }
    // Takes the depth cap off the shared searcher again.
    TSearcher.maxIterDepth = 0;
    state.counters["nodes"] = double(nodes) / double(state.iterations());
    state.counters["nodes/s"] = benchmark::Counter(double(nodes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HashSearchToDepth)->Arg(15)->Unit(benchmark::kMillisecond);

// One computer move from the starting position at a level, on an empty table: the deepest
// iteration it completes.
void BM_LevelFromStart(benchmark::State& state) {
    int board[BOARD_SIZE], move[42];
    StartPosition(board);
    int depth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        HashTable->Flush();
        TKillers.ClearKillers();
        TSearcher.maxIterDepth = 0;
        TSearcher.timeLimit = LEVELS[state.range(0)].TimeLimit;
        state.ResumeTiming();
        TSearcher.GetComputerMoveHash(board, BLACK, move);
        // The counter is two below where iterDepth ends: 17 is reported as 15.
        depth = TSearcher.iterDepth - 2;
    }
    state.SetLabel(LEVELS[state.range(0)].Name);
    state.counters["depth"] = depth;
    state.counters["nodes/s"] = benchmark::Counter(
        double(TSearcher.nodes) * double(state.iterations()), benchmark::Counter::kIsRate);
}
// A single iteration, as one run is a whole move, measured in wall time.
BENCHMARK(BM_LevelFromStart)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
