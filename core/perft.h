#pragma once

#include <atomic>

#include "core/board.h"
#include "core/flavour.h"

inline namespace CORE_FLAVOUR {

// Deepest perft offered: one move list per ply is kept.
const int MAX_PERFT_DEPTH = 20;

// Number of move sequences of exactly depth plies from the position (1 for depth 0).
// depth must lie in 0..MAX_PERFT_DEPTH; the board is unchanged on return. Not re-entrant:
// the move lists are shared by every call. When stop is given and becomes true, the count
// ends early and the result is -1.
long long Perft(const int* board, TPlayer side, int depth, const std::atomic<bool>* stop = nullptr);

}  // namespace CORE_FLAVOUR
