#pragma once

#include <cstdint>

#include "strong/bitposition.h"

namespace strong {

// Number of move sequences of exactly depth plies (1 for depth 0), as the core's Perft counts
// them. With bulk counting the last ply's moves are counted, not played; without it every
// leaf is reached by a move.
uint64_t Perft(const Position& position, int depth, bool bulk = true);

}  // namespace strong
