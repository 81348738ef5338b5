#pragma once

#include "core/board.h"
#include "strong/bitmove.h"
#include "strong/bitposition.h"

namespace strong {

// The legal moves of the side to move, exactly those the rules core lists: captures only when
// there is one, every completed route of each capture (two routes taking the same pieces are
// both listed, numbered in the core's order), men crowned only where a move ends. The order is
// the generator's own: steps by direction, men's captures before kings'.
void GenerateMoves(const Position& position, MoveList& list);
// As many moves as GenerateMoves lists, without listing the plain ones.
int CountMoves(const Position& position);
// The side to move has a capture, so every move is one.
bool HasCapture(const Position& position);
// The side to move has a legal move (it has lost without one).
bool HasMoves(const Position& position);

// The same for a side known at compile time (position.side must be it), for callers that
// keep the side in their own templates.
template <TPlayer Side>
void GenerateMoves(const Position& position, MoveList& list);
template <TPlayer Side>
int CountMoves(const Position& position);

}  // namespace strong
