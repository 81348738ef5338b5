#pragma once

#include <atomic>
#include <string>

#include "engine/benchpositions.h"
#include "engine/search.h"
#include "tools/io/output.h"

// Nominal depth of every bench search, in plies, of each engine.
const int BENCH_DEPTH = 15;
const int STRONG_BENCH_DEPTH = 18;

struct TBenchResult {
    long long nodes;  // the signature: the same on every run and machine
    double seconds;
    bool stopped;       // ended early by the stop flag: the counts are partial
    std::string error;  // a position that could not be read, and why; no counts then
};

// Searches the positions (the fixed bench positions unless given) with the engine to its bench
// depth, each on emptied tables and without a game before it, printing one info line per
// position searched to the end. When stop is given and becomes true, the running search is
// ended (the caller also sets the searcher's stop request) and no further position is searched.
TBenchResult RunBench(TOutput& out, const std::atomic<bool>* stop = nullptr,
                      const char* const* positions = BENCH_POSITIONS,
                      int count = BENCH_POSITION_COUNT, TEngineKind engine = TEngineKind::Classic);

// "bench nodes N time MS nps R".
std::string BenchSummary(const TBenchResult& result);
