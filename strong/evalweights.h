#pragma once

#include "strong/evaluation.h"

// The evaluation's weights, in the order of Feature. strong_tune prints a new table in this
// form; a man stays 100 in both phases, which sets the scale. Fitted (strong_tune fit --l2 1e-6)
// to 135 302 quiet positions of 1 400 self-play games at 15 ms a move from the three-move
// openings; the kings then raised where a man about to crown would be worth more.

namespace strong {

inline constexpr EvalWeights kEvalWeights = {
    // men, kings, back rank, bridge, centre men, centre kings, edge kings, edge men, mobility,
    // runaway, advance, near crown, trade
    {100, 125, 7, 13, 6, 7, -7, -9, 6, 8, -13, 6, 8},
    {100, 143, 14, 11, -4, 2, -8, -2, -2, -1, 7, 5, 3},
};

}  // namespace strong
