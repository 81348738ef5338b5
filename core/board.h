#pragma once

// <cmath> defines a floating INFINITY macro; take it in first so that the score bound below
// keeps its name wherever this header is included.
#include <cmath>
#undef INFINITY

// Piece codes: colour is code % 2, kings are 0 and 1, a man is crowned by subtracting 2.
enum { WKING = 0, BKING = 1, WMAN = 2, BMAN = 3, EMPTY = 4, BORDER = 5 };

enum TPlayer { WHITE = 0, BLACK = 1 };

inline bool IsPiece(int code) {
    return code <= 3;
}

// Only meaningful for pieces: EMPTY counts as White's and BORDER as Black's.
inline bool BelongsTo(int code, TPlayer player) {
    return code % 2 == player;
}

inline TPlayer Other(TPlayer player) {
    return TPlayer(1 - player);
}

const int MAX_MOVE_LENGTH = 25;
// The board has 49 diagonal links, so no position offers more than 49 plain steps: with room
// for 64 moves every position without a capture is listed whole, however many kings it has.
const int MAX_MOVES_PER_POSITION = 64;
const int MAX_DEPTH = 40;
const int INFINITY = 10000;
const int CHECKER = 100;
const int KING = 130;
const int BACKRANK = 10;

// 55 ints: playable squares 10..44 without 18, 27 and 36; everything else is BORDER.
const int BOARD_SIZE = 55;
