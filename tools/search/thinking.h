#pragma once

#include <atomic>
#include <string>

#include "core/fen.h"
#include "tools/io/output.h"

// The tool's side of the searcher: its two flags, its progress texts on the output, and
// one search run to the limits of a go command.

extern std::atomic<bool> StopRequest;
extern std::atomic<bool> MoveReady;

// Time value of level 0 Easy ... 7 Infinite, in seconds.
int LevelTime(int level);

struct TSearchLimits {
    int timeLimit;  // seconds, as the levels give them
    int maxDepth;   // deepest nominal iteration in plies; 0 for none
};

struct TSearchOutcome {
    int move[42];        // zero-terminated, room for more than the longest move
    std::string report;  // the searcher's report line on the move
    long long nodes;     // nodes of the iterations (the preliminary search not counted)
};

// Points the searcher at the tool's flags and writes its progress texts as "info TEXT".
void InstallHost(TOutput& out);

// Keeps the searcher's progress texts off the output while it lives.
class TQuietProgress {
  public:
    TQuietProgress();
    ~TQuietProgress();

  private:
    void (*saved)(void*, const char*);
};

// Searches the position; the side to move must have a legal move.
void Think(const TPosition& position, const TSearchLimits& limits, TSearchOutcome& outcome);

// Static evaluation for the side to move, as the search scores a leaf.
int StaticEvaluation(const TPosition& position);

// Empties the transposition table as a new game does.
void ClearTable();

// Highest thread count and table size the tool takes.
const int MAX_THREADS = 256;
const int MAX_HASH_MB = 65536;

// Searchers working on every search, the main one included (1 to MAX_THREADS); only between
// searches. False, with the old count kept, when a thread cannot be started.
bool SetThreads(int threads);
int Threads();

// Replaces the table by an empty one of the largest power-of-two entry count that fits in
// megabytes MiB; false, with the old table kept, when that memory cannot be had.
bool SetHashSize(int megabytes);
// Entries of the current table.
long long HashEntries();
