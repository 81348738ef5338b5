#include "strong/timing.h"

#include <algorithm>

namespace strong {

namespace {

// Kept back from every budget for the reply to reach the other side: the process, the pipe and
// the clock's own rounding.
int Overhead(int availableMs) {
    return std::min(30, availableMs / 20);
}

}  // namespace

TimeBudget PlanTime(int moveTimeMs, int timeLeftMs, int incrementMs, int movesToGo) {
    TimeBudget budget;
    if (moveTimeMs > 0) {
        const int usable = std::max(1, moveTimeMs - Overhead(moveTimeMs));
        budget.softMs = usable;
        budget.hardMs = usable;
        return budget;
    }
    if (timeLeftMs <= 0) return budget;
    const int usable = std::max(1, timeLeftMs - Overhead(timeLeftMs));
    // Sudden death is planned as if thirty moves were left; the increment comes back after
    // every move, so most of it is spent.
    const int moves = movesToGo > 0 ? std::min(movesToGo, 50) : 30;
    const int share = usable / moves + (incrementMs * 3) / 4;
    budget.softMs = std::max(1, std::min(share, usable / 2));
    // An unstable search may run on to several shares, never past a third of what is left
    // (the last move before a time control may use most of it).
    const int cap = moves == 1 ? usable * 9 / 10 : usable / 3;
    budget.hardMs = std::max(budget.softMs, std::min(4 * share, cap));
    if (budget.hardMs > usable) budget.hardMs = usable;
    if (budget.softMs > budget.hardMs) budget.softMs = budget.hardMs;
    return budget;
}

double SoftBoundFactor(int stableIterations, int scoreDrop) {
    const double stability = stableIterations >= 6 ? 0.5 : stableIterations >= 3 ? 0.8 : 1.2;
    const double trouble = scoreDrop >= 60 ? 2.0 : scoreDrop >= 25 ? 1.5 : 1.0;
    return stability * trouble;
}

}  // namespace strong
