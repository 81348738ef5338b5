#pragma once

#include "strong/evaluation.h"

// The evaluation's weights, in the order of Feature. strong_tune prints a new table in this
// form; a man stays 100 in both phases, which sets the scale.

namespace strong {

inline constexpr EvalWeights kEvalWeights = {
    // men, kings, back rank, bridge, centre men, centre kings, edge kings, edge men, mobility,
    // runaway, advance, near crown, trade
    {100, 130, 6, 8, 6, 8, -8, -3, 2, 3, 1, 3, 0},
    {100, 150, 2, 0, 2, 8, -8, 0, 2, 4, 2, 5, 3},
};

}  // namespace strong
