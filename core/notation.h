#pragma once

#include <cassert>
#include <cstdio>

#include "core/move.h"

// Shared by the notation members of both programs (the console searcher's, TMetrics').

// Public number 1..32 of an internal square 10..44: one less for each ghost square above it.
constexpr int PublicSquare(int square) {
    assert(IsPlayableSquare(square));
    int n = 45 - square;
    if (square < 36) n--;
    if (square < 27) n--;
    if (square < 18) n--;
    return n;
}

// Internal square 10..44 of a public square number 1..32; 0 for any other number.
constexpr int InternalSquare(int publicNumber) {
    for (int s = 10; s <= 44; s++)
        if (IsPlayableSquare(s) && PublicSquare(s) == publicNumber) return s;
    return 0;
}

// "%d%c%d": first and last square, '-' for a step and 'x' for a capture of any length.
inline char* FormatMove(const int* move, char* out) {
    const int n = MoveLength(move);
    assert(n >= 2);
    std::sprintf(out, "%d%c%d", PublicSquare(move[0]), n == 2 ? '-' : 'x',
                 PublicSquare(move[n - 1]));
    return out;
}
