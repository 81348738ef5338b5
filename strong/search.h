#pragma once

#include <atomic>
#include <cstdint>

#include "strong/bitmove.h"
#include "strong/bitposition.h"

namespace strong {

inline constexpr int kMaxPly = 128;         // deepest ply of a search (selective depth)
inline constexpr int kMaxGamePlies = 1024;  // positions of a game's history kept

struct Limits {
    int depth = 0;               // nominal plies; 0: none
    long long nodes = 0;         // 0: none
    int moveTimeMs = 0;          // time for this move; 0: none
    int timeLeftMs[2] = {0, 0};  // game clock by TPlayer (WHITE 0, BLACK 1); 0: no clock
    int incrementMs[2] = {0, 0};
    int movesToGo = 0;      // 0: sudden death
    bool infinite = false;  // until stop
};

struct Progress {  // one per completed iteration (and on a new best move)
    int depth;
    int selDepth;
    int score;
    long long nodes;
    int timeMs;
    const Move* pv;
    int pvLength;
};
using ProgressFn = void (*)(void* context, const Progress& progress);

struct Result {
    bool hasMove = false;  // false only when the side to move has no move
    Move best{};
    int score = 0;
    int depth = 0;  // deepest completed iteration
    int selDepth = 0;
    Move pv[kMaxPly];
    int pvLength = 0;
    long long nodes = 0;
    int timeMs = 0;
};

class Search {
  public:
    Search();  // 64 MB table, one thread
    ~Search();
    bool SetHashMb(int megabytes);  // false, old table kept, when memory cannot be had
    bool SetThreads(int threads);   // 1..256; false, old count kept, when a thread cannot start
    int Threads() const;
    void Clear();  // a new game: empty table, history and counters
    // The game before the root: the keys (Position::key) of the positions played, oldest first,
    // not counting the root, and how many of the last plies were reversible (no capture, no man
    // moved), so repetitions and the forty-move rule count.
    void SetHistory(const uint64_t* keys, int count, int reversiblePlies);
    // Searches root to the limits; stop (may be null) ends it early from any thread;
    // progress (may be null) is called on the searching thread.
    Result Run(const Position& root, const Limits& limits, const std::atomic<bool>* stop,
               ProgressFn progress, void* context);
    // The static evaluation of a position, from its side to move.
    int Evaluate(const Position& position) const;

    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;

  private:
    friend struct SearchInternals;
    struct Impl;
    Impl* impl_;
};

}  // namespace strong
