#pragma once

#include "core/move.h"

// Row of every internal square, and the public notation of squares and moves.
class TMetrics {
  public:
    constexpr TMetrics() : Row{} {
        for (int s = 10; s <= 44; s++) {
            if (!IsPlayableSquare(s)) continue;
            // Each row block is four squares, with a ghost square after every second row.
            const int pair = (s - 10) / 9;  // 0..3: rows 0-1, 2-3, 4-5, 6-7
            Row[s] = pair * 2 + ((s - 10) % 9 >= 4 ? 1 : 0);
        }
    }

    int SquareToNotation(int square);
    char* MoveToStr(int* move, char* out);

    int Row[45];
};

extern class TMetrics TMetrics;
