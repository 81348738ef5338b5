#pragma once

#include "strong/evaluation.h"
#include "strong/search.h"

// What the tuning tool changes in a search besides its public settings.

namespace strong {

struct SearchInternals {
    // Evaluates with these weights, which the caller keeps while the search lives.
    static void SetWeights(Search& search, const EvalWeights& weights);
    // A numbered variant of the search, for matches of a change against the search without.
    static void SetVariant(Search& search, int variant);
};

}  // namespace strong
