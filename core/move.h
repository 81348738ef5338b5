#pragma once

#include <cassert>

#include "core/board.h"

// The squares and moves of both checkers programs, in one place. A move is a zero-terminated
// list of internal squares: the origin, then for a capture each captured square followed by
// its landing square, for a plain step the destination.

// The three slots inside the playable range that are not squares of the board.
constexpr bool IsGhostSquare(int square) {
    return square == 18 || square == 27 || square == 36;
}

// One of the 32 squares: 10..44 without the ghost squares.
constexpr bool IsPlayableSquare(int square) {
    return square >= 10 && square <= 44 && !IsGhostSquare(square);
}

// Rows 0 and 7, where a man is crowned.
constexpr bool OnBackRow(int square) {
    return square < 14 || square > 40;
}

// The piece a move leaves on its last square: a man arriving on a back row is crowned. Men
// only move forward, so the back row it reaches is always its far row.
constexpr int PieceAfterMove(int piece, int destination) {
    return piece > 1 && OnBackRow(destination) ? piece - 2 : piece;
}

// A man standing where it would have been crowned, which no game can reach.
constexpr bool OnCrowningRow(int piece, int square) {
    return (piece == WMAN && square > 40) || (piece == BMAN && square < 14);
}

// Number of squares before the terminating 0.
inline int MoveLength(const int* move) {
    int n = 0;
    while (move[n] != 0) n++;
    return n;
}

inline int MoveDestination(const int* move) {
    assert(move[0] != 0);
    return move[MoveLength(move) - 1];
}

// Copies the move with its 0; to must hold MoveLength(from) + 1 entries.
inline void CopyMove(int* to, const int* from) {
    int i = 0;
    while ((to[i] = from[i]) != 0) i++;
}

// Copies at most capacity - 1 squares of the move and the 0: a longer move is cut short
// rather than written past the buffer.
inline void CopyMoveWithin(int* to, const int* from, int capacity) {
    assert(capacity > 0);
    int i = 0;
    for (; from[i] != 0 && i < capacity - 1; i++) to[i] = from[i];
    to[i] = 0;
}

// The same squares in the same order.
inline bool SameMove(const int* a, const int* b) {
    int i = 0;
    while (a[i] != 0 && a[i] == b[i]) i++;
    return a[i] == b[i];
}
