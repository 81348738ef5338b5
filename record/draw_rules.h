#pragma once

#include <string>
#include <vector>

#include "core/board.h"
#include "core/position.h"

// The draws of the rules players use, judged the same way by the match runner's referee and by
// the window's game: a position repeated three times with the same side to move, and forty
// moves by each side without a man moved or a capture.

// The same pieces on the same squares and the same side to move.
bool SamePosition(const TPosition& a, const TPosition& b);

enum class TGameEnd {
    None,
    NoMove,      // the side to move has no legal move and loses
    Repetition,  // the same position, with the same side to move, for the third time: a draw
    FortyMoves,  // forty moves by each side without a man moved or a capture: a draw
};

// Plies without a man move or a capture after which the game is drawn.
const int QUIET_PLIES_TO_DRAW = 80;

// How a game the rules ended is told (a game's Termination tag), side being the side to move
// at the end: "White has no move", "the same position for the third time", ...; empty for None.
std::string EndingText(TGameEnd ending, TPlayer side);

// A capture or a man's step: no position before it can come back.
bool IsIrreversibleMove(const int* board, const int* move);

// The positions of a game since its last man move or capture, and which draw they make.
class TDrawRules {
  public:
    void Start(const TPosition& start);
    // Plays a legal move of the current position.
    void Play(const int* move);

    const TPosition& Position() const { return sinceIrreversible_.back(); }
    int QuietPlies() const { return quietPlies_; }
    // Repetition, FortyMoves or None for the current position; whether the side to move has a
    // move is the caller's to know, and comes first.
    TGameEnd Draw() const;

  private:
    // The current position last: no earlier position can come back.
    std::vector<TPosition> sinceIrreversible_{TPosition{{}, BLACK}};
    int quietPlies_ = 0;
};
