/*
 * Measures an engine by searching a list of positions to a fixed depth and adding up nodes and
 * time. RunBench ends early at a raised stop flag or an unusable position, and BenchSummary turns
 * the totals into one line. The move generator and the tables are used without a lock here, so
 * nothing else may search meanwhile.
 */
#include "tools/protocol/bench.h"

#include <chrono>
#include <string>

#include "core/fen.h"
#include "core/movegen.h"
#include "core/movetext.h"
#include "tools/search/thinking.h"

namespace {

// A position the search can take: well formed, with a move for the side to move.
bool ReadPosition(const char* fen, TPosition& position, std::string& why) {
    if (!ParseFen(fen, position, why)) return false;
    if (!TMoveGenerator.NoMovesLeft(position.Board, position.Turn)) return true;
    why = "the side to move has no move";
    return false;
}

}  // namespace

TBenchResult RunBench(TOutput& out, const std::atomic<bool>* stop, const char* const* positions,
                      int count, TEngineKind engine) {
    TBenchResult result{0, 0.0, false, ""};
    const int depth = engine == TEngineKind::Strong ? STRONG_BENCH_DEPTH : BENCH_DEPTH;
    // Made before the clock starts: the strong engine's table is allocated on first use.
    if (!PrepareEngine(engine)) {
        result.error = "the strong engine cannot have its table or threads";
        return result;
    }
    for (int i = 0; i < count; i++) {
        // stop may be null; the bench then runs to its end or to a bad position.
        if (stop != nullptr && stop->load()) {
            result.stopped = true;
            break;
        }
        TPosition position;
        std::string why;
        if (!ReadPosition(positions[i], position, why)) {
            result.error = "bench position " + std::to_string(i + 1) + ": " + why;
            break;
        }
        ClearTables();
        TSearchRequest request = ToolRequest(engine, position);
        // No level time cuts the search, so the depth alone ends it and the node count does not
        // depend on the machine's speed.
        request.limits.levelTime = LevelTime(INFINITE_LEVEL);
        request.limits.depth = depth;
        TSearchResult outcome;
        // The clock runs around the search alone; reading, clearing and printing are left out.
        const auto start = std::chrono::steady_clock::now();
        RunSearch(request, outcome);
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        // A search cut short counts nothing.
        if (stop != nullptr && stop->load()) {
            result.stopped = true;
            break;
        }
        result.nodes += outcome.nodes;
        result.seconds += spent.count();
        out.Line("info bench " + std::to_string(i + 1) + "/" + std::to_string(count) + " depth " +
                 std::to_string(depth) + " nodes " + std::to_string(outcome.nodes) + " bestmove " +
                 FullMoveText(outcome.move));
    }
    return result;
}

std::string BenchSummary(const TBenchResult& result) {
    const long long ms = (long long)(result.seconds * 1000.0);
    // 3000000 nodes in 1.5 seconds give time 1500 and nps 2000000; with no time measured the rate
    // is 0, which avoids a division by zero.
    const long long rate =
        result.seconds > 0 ? (long long)(static_cast<double>(result.nodes) / result.seconds) : 0;
    return "bench nodes " + std::to_string(result.nodes) + " time " + std::to_string(ms) + " nps " +
           std::to_string(rate);
}
