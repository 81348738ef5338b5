#pragma once

#include <cstdint>

#include "strong/bitboard.h"

namespace strong {

// A move as what it changes: the piece goes from one square to another (the same square when a
// king's capture comes round to its origin) and the captured pieces leave. Two capture routes
// can take the same pieces between the same squares; the core lists each, so route numbers
// them in the order the generator finds them (0 for every other move).
struct Move {
    Bitboard captured;
    uint8_t from;
    uint8_t to;
    uint8_t route;

    bool IsCapture() const { return captured != 0; }
    bool operator==(const Move&) const = default;
};

static_assert(sizeof(Move) == 8);

// Room for every plain move (a position has at most 49, one per diagonal link) and for far
// more capture routes than a game position offers; a generator stops adding at the end.
constexpr int kMaxMoves = 128;

// The legal moves of one position, on the stack: the moves are not initialised until listed.
struct MoveList {
    Move moves[kMaxMoves];
    int size;

    const Move* begin() const { return moves; }
    const Move* end() const { return moves + size; }
    const Move& operator[](int i) const { return moves[i]; }
    // Captures are compulsory, so a list holds captures only or none.
    bool IsCapture() const { return size > 0 && moves[0].IsCapture(); }
};

}  // namespace strong
