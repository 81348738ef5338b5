#pragma once

#include "core/board.h"
#include "egdb/probe.h"
#include "engine/evaluation.h"
#include "engine/searchconst.h"

// Database scores lie in this band below the lost-position scores, so that a won ending is
// preferred to any material edge but never taken for a counted win.
const int ENDGAME_WIN = 9000;
const int ENDGAME_BAND = 2000;

inline bool IsEndgameScore(int score) {
    const int a = score < 0 ? -score : score;
    return a > ENDGAME_WIN - ENDGAME_BAND && a <= WIN_THRESHOLD;
}

// The score of a position the databases decide, for the side to move at ply; false when it is
// outside them, the side to move has a capture (the search plays captures out), or it is won
// or lost in fewer moves to conversion than the databases keep, in the root's unit, and the
// search goes on below it (not at its horizon): the search plays the short ones out.
// A win scores less the plies from the root and its moves to conversion, and more for each
// level come down since the root (EgdbBelowTop), so that the winner always converts.
// The searches ask it only with databases installed (EgdbPieces() > 0); without them they
// search as before.
bool EndgameScore(int* board, TPlayer player, const TMaterial& material, int ply, bool horizon,
                  int& score);
// The root of the search on this thread, which the conversions are counted from.
void EndgameRoot(int* board, TPlayer player);
