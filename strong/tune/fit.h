#pragma once

#include <string>
#include <vector>

#include "strong/evaluation.h"

// A logistic fit of the evaluation's weights to game results: the score of each position,
// through a sigmoid, should predict the result of the game it came from (1 a White win, 0.5 a
// draw, 0 a loss). A man stays 100 in both phases.

namespace strong::tune {

struct Sample {
    EvalFeatures features;
    float result;  // from White's side
};

struct FitReport {
    double scale = 0;  // k of the sigmoid 1 / (1 + exp(-k * score))
    double lossBefore = 0;
    double lossAfter = 0;
};

// The mean squared error of the prediction over the samples.
double Loss(const std::vector<Sample>& samples, const EvalWeights& weights, double scale);
// The scale that best fits the samples with the weights as they are.
double FitScale(const std::vector<Sample>& samples, const EvalWeights& weights);
// Fits the weights in place (full-batch gradient descent, iterations steps). Each weight is
// held towards its starting value by an L2 penalty of l2 times the squared difference, which
// keeps features that the games hardly tell apart where they were set. At the end a king is
// raised, where needed, to be worth more than a man about to crown (CrowningBonus).
FitReport FitWeights(const std::vector<Sample>& samples, EvalWeights& weights, int iterations,
                     double l2 = 0);

// The weights as evalweights.h writes them.
std::string WeightsText(const EvalWeights& weights);

}  // namespace strong::tune
