#pragma once

#include <chrono>

#include "core/board.h"

// How long a search may run: a soft bound checked between iterations (no new iteration
// starts past it) and a hard one that stops the search wherever it is. Without a time limit
// both are unbounded.

namespace strong {

struct TimeBudget {
    int softMs = -1;  // -1: none
    int hardMs = -1;
    bool Limited() const { return hardMs >= 0; }
};

// From a fixed time for the move, or the side to move's clock: its time left, increment and
// the moves to the next time control (0: the rest of the game). A fixed time wins over a
// clock.
TimeBudget PlanTime(int moveTimeMs, int timeLeftMs, int incrementMs, int movesToGo);

// The share of the soft bound a search on a clock uses before it starts no new iteration:
// less while the best move has stayed the same for several iterations, more when the score
// of the last one fell (points below the one before), so that a search in trouble looks
// deeper before it plays.
double SoftBoundFactor(int stableIterations, int scoreDrop);

class Stopwatch {
  public:
    Stopwatch() : start(std::chrono::steady_clock::now()) {}
    int ElapsedMs() const {
        return int(std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now() - start)
                       .count());
    }

  private:
    std::chrono::steady_clock::time_point start;
};

}  // namespace strong
