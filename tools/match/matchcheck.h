#pragma once

#include <string>
#include <vector>

#include "record/pdn.h"
#include "tools/match/matchscore.h"
#include "tools/match/openings.h"

// What a game of a match is, once its replay bears out what its tags claim.
struct TCheckedGame {
    TOutcome outcome = TOutcome::Draw;
    TFaultEnding fault;  // fault None for a game the rules ended
    // Set when the game fails because it does not start as its round's opening.
    bool otherOpening = false;
};

// Replays game `round` (from 1) of a match played from `openings` and judges it as the runner
// would have: it starts from the opening its round was given, every move is legal and none
// follows the end of the game, and its Termination and Result tags are what the runner writes
// at its last position (a side without a move has lost, a draw only where the referee's draw
// rules end the game, an engine's fault only where that engine was to move, or before the
// first move). Empty when the game is what it claims, with what it is in checked; else why not.
// Takes the rules lock itself.
std::string CheckMatchGame(const TPdnGame& game, int round, const std::vector<TOpening>& openings,
                           TCheckedGame& checked);
