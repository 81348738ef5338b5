#pragma once

#include <string>
#include <string_view>

#include "core/movegen.h"

inline namespace CORE_FLAVOUR {

// Full move text with every landing square: "11-15", "15x24", "22x15x8".
std::string FullMoveText(const int* move);

// A capture names at most one landing square per jump; more than a move buffer can hold
// cannot be a move.
const int MAX_TEXT_SQUARES = MOVE_BUFFER_LENGTH;

struct TParsedMove {
    int squares[MAX_TEXT_SQUARES];  // internal squares: origin, then landings
    int count;
    bool capture;
};

// Reads a move's text: numbers 1..32 of at most two digits, joined all by '-' or all by 'x',
// a step of exactly two squares. False for anything else.
bool ParseMoveText(std::string_view text, TParsedMove& parsed);

enum class TMoveMatch { Found, Malformed, Illegal, Ambiguous };

// Finds the move of the list that text names. The full text (origin and every landing
// square) names one move; the short text of the reports (first and last square only) is
// accepted when exactly one move of the list fits it. On Found, *move points into the list;
// on Ambiguous, *matches (if given) tells how many moves fit.
TMoveMatch MatchMove(std::string_view text, const TMoveList& list, int** move,
                     int* matches = nullptr);

}  // namespace CORE_FLAVOUR
