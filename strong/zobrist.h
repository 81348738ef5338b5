#pragma once

#include <cstdint>

#include "core/board.h"
#include "strong/bitboard.h"

namespace strong {

namespace detail {

constexpr uint64_t SplitMix64(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

struct ZobristKeys {
    uint64_t piece[4][kSquares];  // by the core's piece code: WKING, BKING, WMAN, BMAN
    uint64_t blackToMove;
};

constexpr ZobristKeys MakeZobristKeys() {
    ZobristKeys keys{};
    uint64_t state = 0x51A7E5EEDull;
    for (auto& perPiece : keys.piece)
        for (uint64_t& key : perPiece) key = SplitMix64(state);
    keys.blackToMove = SplitMix64(state);
    return keys;
}

}  // namespace detail

// Fixed keys, the same in every run and every program, so that a key can be written to a file.
constexpr detail::ZobristKeys kZobrist = detail::MakeZobristKeys();

constexpr int PieceCode(TPlayer side, bool king) {
    return king ? int(side) : int(side) + 2;
}

}  // namespace strong
