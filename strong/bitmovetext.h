#pragma once

#include <string>
#include <string_view>

#include "core/movetext.h"
#include "strong/bitmove.h"
#include "strong/bitposition.h"

// Moves as the rules core writes and reads them, for the protocol and for tests against the
// core. A capture's route is found again on the position before the move; none of this is
// meant for the search.

namespace strong {

// The core's form of a move of the position: internal squares, the origin, then the captured
// and the landing square of each jump, then 0. Returns the number of squares before the 0;
// 0 (and out[0] = 0) when the move is not the position's or needs more than capacity entries.
int CoreMove(const Position& position, const Move& move, int* out, int capacity);

// Full move text with every landing square: "11-15", "15x24", "22x15x8"; empty when the move
// is not the position's.
std::string MoveText(const Position& position, const Move& move);
// First and last square only, as the core's reports print a move: "22x8".
std::string ShortMoveText(const Move& move);

// The move of the list that a core move (zero-terminated internal squares) of the same
// position is; false when the list has none.
bool FindCoreMove(const Position& position, const MoveList& list, const int* coreMove, Move* out);

// Reads move text as the core's MatchMove does: the full text names one move, the short text
// of a capture (first and last square) is taken when exactly one move fits it; on Ambiguous,
// *matches (if given) tells how many moves fit.
TMoveMatch MatchMoveText(std::string_view text, const Position& position, const MoveList& list,
                         Move* move, int* matches = nullptr);

}  // namespace strong
