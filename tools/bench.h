#pragma once

#include "output.h"

// Nominal depth of every bench search, in plies.
const int BENCH_DEPTH = 15;

struct TBenchResult {
    long long nodes;  // the signature: the same on every run and machine
    double seconds;
};

// Searches the fixed bench positions to BENCH_DEPTH, each on an emptied table, printing one
// info line per position and then "bench nodes N time MS nps R".
TBenchResult RunBench(TOutput& out);
