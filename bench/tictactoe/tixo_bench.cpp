// Speed of the tic-tac-toe search: the computer's first move from the empty board, which
// visits the whole game tree.

#include <benchmark/benchmark.h>

#include <QApplication>

#include "tictactoe/form1.h"

namespace {

// Benchmark functions take no arguments of ours, so main points this at its window before running
// them.
Form1* form;

void BM_RootSearchFromEmptyBoard(benchmark::State& state) {
    form->ResetBoard();
    Int32 move = -1;
    for (auto _ : state) {
        // Cleared for each search, so after the loop it holds the count of one search; the rate
        // below therefore multiplies it by the iterations.
        form->Nodes = 0;
        move = form->RootSearch();
        benchmark::DoNotOptimize(move);
    }
    if (move != 0 || form->Nodes != 549945) state.SkipWithError("unexpected search result");
    state.counters["nodes"] = form->Nodes;
    state.counters["nodes/s"] = benchmark::Counter(double(form->Nodes) * double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RootSearchFromEmptyBoard)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The platform plugin has to be chosen before QApplication is constructed; offscreen needs no
    // display, and a value already set wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Form1 window;
    form = &window;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
