#pragma once

#include "strong/bitposition.h"

// The strong engine's static evaluation: a sum of weighted features, each the difference
// between White's count and Black's, blended between a middle-game and an ending weight by
// the number of pieces on the board. Everything the search asks goes through Evaluate, so
// another evaluator (a network) can take its place behind the same call.

namespace strong {

enum Feature {
    kFeatureMen,          // men
    kFeatureKings,        // kings
    kFeatureBackRank,     // men still on their own back row
    kFeatureBridge,       // both squares of the back-row bridge held
    kFeatureCentreMen,    // men on the four central squares
    kFeatureCentreKings,  // kings on the eight squares of the wide centre
    kFeatureEdgeKings,    // kings on the side columns
    kFeatureEdgeMen,      // men on the side columns
    kFeatureMobility,     // plain steps the side has
    kFeatureRunaway,      // men with nothing before them up to the crowning row, by nearness
    kFeatureAdvance,      // the rows the men have advanced, up to five
    kFeatureNearCrown,    // men one step from crowning with an empty square to crown on
    kFeatureTrade,        // the side ahead in material, by how few pieces are left
    kFeatureCount
};

// The number of pieces at which the middle-game weights apply whole; the ending weights
// apply whole with none.
constexpr int kPhaseFull = 24;

struct EvalWeights {
    int middle[kFeatureCount];
    int ending[kFeatureCount];
};

constexpr int kAdvanceRows = 5;

// What a man about to crown gains over one on its own back row: the rows of advance, the
// nearest runaway and the free step to the crowning row. A king must be worth more than a
// man with all of them, or the search would keep the man a man.
constexpr int kNearestRunaway = 7;
inline int CrowningBonus(const int* phaseWeights) {
    const int bonus = kAdvanceRows * phaseWeights[kFeatureAdvance] +
                      kNearestRunaway * phaseWeights[kFeatureRunaway] +
                      phaseWeights[kFeatureNearCrown];
    return bonus > 0 ? bonus : 0;
}
// What crowning gains at the least.
constexpr int kCrowningGain = 10;

// The weights the program plays with (fitted by strong_tune; see evalweights.h).
const EvalWeights& DefaultWeights();

// Features of a position, White's count minus Black's, and its phase: the pieces on the board
// (at most kPhaseFull counted).
struct EvalFeatures {
    int value[kFeatureCount];
    int phase;
};
void ComputeFeatures(const Position& position, EvalFeatures& features);

// White's score from the features with the weights.
int ScoreFeatures(const EvalFeatures& features, const EvalWeights& weights);

// The score of a position for its side to move, a man worth 100.
int Evaluate(const Position& position, const EvalWeights& weights);
inline int Evaluate(const Position& position) {
    return Evaluate(position, DefaultWeights());
}

}  // namespace strong
