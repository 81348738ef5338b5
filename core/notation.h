#pragma once

#include <cstdio>

// Shared by the notation members of both programs (the console searcher's, TMetrics').

// Public number 1..32 of an internal square 10..44: one less for each ghost square above it.
inline int PublicSquare(int square) {
    int n = 45 - square;
    if (square < 36) n--;
    if (square < 27) n--;
    if (square < 18) n--;
    return n;
}

// "%d%c%d": first and last square, '-' for a step and 'x' for a capture of any length.
inline char* FormatMove(const int* move, char* out) {
    int n = 0;
    while (move[n] != 0) n++;
    std::sprintf(out, "%d%c%d", PublicSquare(move[0]), n == 2 ? '-' : 'x',
                 PublicSquare(move[n - 1]));
    return out;
}
