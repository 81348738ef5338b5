#pragma once

#include <string>
#include <string_view>

#include "core/movegen.h"

inline namespace CORE_FLAVOUR {

// Full move text with every landing square: "11-15", "15x24", "22x15x8".
std::string FullMoveText(const int* move);

enum class TMoveMatch { Found, Malformed, Illegal, Ambiguous };

// Finds the move of the list that text names. The full text (origin and every landing
// square) names one move; the short text of the reports (first and last square only) is
// accepted when exactly one move of the list fits it. On Found, *move points into the list;
// on Ambiguous, *matches (if given) tells how many moves fit.
TMoveMatch MatchMove(std::string_view text, const TMoveList& list, int** move,
                     int* matches = nullptr);

}  // namespace CORE_FLAVOUR
