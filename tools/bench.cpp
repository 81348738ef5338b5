/*
 * Measures the engine by searching a fixed list of positions one after another and adding up nodes
 * and time. Each position goes from its text through the parser to the search, then onto a line of
 * its own; the sums follow on a last line and go back to the caller. The node sum depends on the
 * list, so changing, adding or dropping a position changes it.
 */
#include "bench.h"

#include <chrono>
#include <string>

#include "fen.h"
#include "movetext.h"
#include "thinking.h"

namespace {

// From the opening through the middle game to endings with kings.
const char* const BENCH_POSITIONS[] = {
    "B:W21-32:B1-12",
    "B:W17,19,21,24-32:B1-7,9-12,15",
    "B:W18,19,21,23,25-32:B1-4,6-12,14",
    "W:W21-25,27,28,30-32:B1-3,5,8,11,12,14,15,18",
    "W:W13,20,23,25-32:B1-4,7,8,10-12,14,18",
    "B:W5,21,23-28,30,31:B2,6-8,10-12,14,15,18",
    "B:W14,15,20-23,26,29,31,32:B1,2,5,7,8,11-13,16,24",
    "W:W10,20-23,25,27,28,32:B3,5,11,12,14-16,18",
    "W:W5,25-27,29-32:B1-3,6,8,10,12,21",
    "B:WK8,14,17,18,29,31,32:B1,2,5,7,19,24,K30",
    "W:WK2,5,9,17,27,30-32:B1,3,15,16,19-22",
    "B:WK6,7,9,20,21,25:B8,12,15,K32",
    "B:WK9,13,17,19,30,32:B7,K18,20,21,24",
    "B:WK7,10,K19,29:B1,K22,K26,27",
    "W:WK8,15,17,22,28,30:B16,K23,K29",
};

}  // namespace

TBenchResult RunBench(TOutput& out) {
    const int count = int(sizeof BENCH_POSITIONS / sizeof BENCH_POSITIONS[0]);
    TBenchResult result{0, 0.0};
    TQuietProgress quiet;
    for (int i = 0; i < count; i++) {
        TPosition position;
        std::string error;
        ParseFen(BENCH_POSITIONS[i], position, error);
        // Entries left by the position before could change this one's node count. The table is
        // emptied ahead of the clock, so the clearing is not timed.
        ClearTable();
        TSearchOutcome outcome;
        const auto start = std::chrono::steady_clock::now();
        Think(position, TSearchLimits{LevelTime(7), BENCH_DEPTH}, outcome);
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        result.nodes += outcome.nodes;
        result.seconds += spent.count();
        out.Line("info bench " + std::to_string(i + 1) + "/" + std::to_string(count) + " depth " +
                 std::to_string(BENCH_DEPTH) + " nodes " + std::to_string(outcome.nodes) +
                 " bestmove " + FullMoveText(outcome.move));
    }
    const long long ms = (long long)(result.seconds * 1000.0);
    // No measured time gives a rate of 0 instead of a division by zero; 3000000 nodes in 1.5
    // seconds give 2000000.
    const long long rate = result.seconds > 0 ? (long long)(result.nodes / result.seconds) : 0;
    out.Line("bench nodes " + std::to_string(result.nodes) + " time " + std::to_string(ms) +
             " nps " + std::to_string(rate));
    return result;
}
