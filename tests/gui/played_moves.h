#pragma once

#include <gtest/gtest.h>

#include "core/movegen.h"
#include "gui/game_status.h"
#include "record/game.h"

// What the mouse entry does with a human move, without drawing it: the i-th legal move of
// the side to move, applied and recorded; the game is changed.
inline void PlayListedMoves(Status_Of_The_Game& status, Game& record, bool& changed, int count) {
    for (int i = 0; i < count; i++) {
        status.SetPossibleStart();
        ASSERT_GT(status.LegalMoves.NumMoves, 0);
        int* move = status.LegalMoves.Moves[i % status.LegalMoves.NumMoves];
        int copy[MOVE_BUFFER_LENGTH];
        status.CopyMove(copy, move);
        TMoveGenerator.MakeMove(copy, status.Board);
        record.AddMove(copy);
        status.Turn = Other(status.Turn);
        changed = true;
    }
    status.SetPossibleStart();
}
