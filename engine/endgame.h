#pragma once

#include "board.h"
#include "evaluation.h"

// Exact results for positions with few pieces, supplied by the host (the endgame databases).
// Unset, the search runs as without it. The probe is called from every search thread at once,
// so it must only read.
struct TEndgameProbe {
    // For the side to move: -1 outside the databases, else 0 draw, 1 win or 2 loss, plus four
    // times the plies to the end of the game with best play (at most 127).
    int (*Probe)(const void* context, const int* board, TPlayer player) = nullptr;
    const void* Context = nullptr;
    int MaxPieces = 0;
};

extern TEndgameProbe EndgameProbe;

// Database scores lie in this band below the lost-position scores, so that a won ending is
// preferred to any material edge but never taken for a counted win.
const int ENDGAME_WIN = 9000;
const int ENDGAME_BAND = 2000;

inline bool IsEndgameScore(int score) {
    const int a = score < 0 ? -score : score;
    return a > ENDGAME_WIN - ENDGAME_BAND && a <= 9500;
}

// The score of a position the databases decide, for the side to move at ply; false when it is
// outside them or the side to move has a capture (the search plays captures out).
bool EndgameScore(int* board, TPlayer player, const TMaterial& material, int ply, int& score);
