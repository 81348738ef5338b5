/*
 * Fits the evaluation's weights to game results by least squares through a sigmoid. FitWeights has
 * FitScale pick the scale for the weights as given, holds it fixed while it moves floating-point
 * copies of the weights, then rounds them back into the caller's struct. Loss measures the integer
 * weights before and after, while the descent itself uses Score on the copies.
 */
#include "strong/tune/fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace strong::tune {

namespace {

// Takes unrounded weights, so that steps smaller than one point are not lost. At half of
// kPhaseFull, a feature of value 2 with weights 100 and 120 adds 2 * (50 + 60) = 220.
double Score(const EvalFeatures& f, const double* middle, const double* ending) {
    double s = 0;
    const double m = f.phase / double(kPhaseFull);
    for (int i = 0; i < kFeatureCount; i++) s += f.value[i] * (middle[i] * m + ending[i] * (1 - m));
    return s;
}

double Sigmoid(double x) {
    return 1.0 / (1.0 + std::exp(-x));
}

}  // namespace

double Loss(const std::vector<Sample>& samples, const EvalWeights& weights, double scale) {
    if (samples.empty()) return 0;
    double sum = 0;
    for (const Sample& s : samples) {
        const double e = s.result - Sigmoid(scale * ScoreFeatures(s.features, weights));
        sum += e * e;
    }
    return sum / double(samples.size());
}

double FitScale(const std::vector<Sample>& samples, const EvalWeights& weights) {
    // The loss is smooth in the scale with one minimum: narrow a bracket around it.
    double low = 0.0001, high = 0.05;
    // Each pass keeps two thirds of the bracket, so forty shrink it from about 0.05 to about 5e-9.
    // Ties move low up, so without samples the result ends near 0.05.
    for (int i = 0; i < 40; i++) {
        const double a = low + (high - low) / 3, b = high - (high - low) / 3;
        if (Loss(samples, weights, a) < Loss(samples, weights, b))
            high = b;
        else
            low = a;
    }
    return (low + high) / 2;
}

FitReport FitWeights(const std::vector<Sample>& samples, EvalWeights& weights, int iterations,
                     double l2) {
    FitReport report;
    report.scale = FitScale(samples, weights);
    report.lossBefore = Loss(samples, weights, report.scale);
    if (samples.empty()) return report;
    double w[2][kFeatureCount], start[2][kFeatureCount];
    double m[2][kFeatureCount] = {}, v[2][kFeatureCount] = {};
    for (int i = 0; i < kFeatureCount; i++) {
        w[0][i] = start[0][i] = weights.middle[i];
        w[1][i] = start[1][i] = weights.ending[i];
    }
    // Adam, one step per pass over all the samples.
    const double rate = 0.5, beta1 = 0.9, beta2 = 0.999;
    const double k = report.scale;
    for (int step = 1; step <= iterations; step++) {
        double g[2][kFeatureCount] = {};
        for (const Sample& s : samples) {
            const double p = Sigmoid(k * Score(s.features, w[0], w[1]));
            // The derivative of (result - p)^2 by the score; the chain rule then multiplies it by
            // each feature's value and its share of the phase.
            const double d = -2 * (s.result - p) * p * (1 - p) * k;
            const double mid = s.features.phase / double(kPhaseFull);
            for (int i = 0; i < kFeatureCount; i++) {
                g[0][i] += d * s.features.value[i] * mid;
                g[1][i] += d * s.features.value[i] * (1 - mid);
            }
        }
        for (int phase = 0; phase < 2; phase++) {
            for (int i = 0; i < kFeatureCount; i++) {
                // A man's worth sets the scale.
                if (i == kFeatureMen) continue;
                const double grad =
                    g[phase][i] / double(samples.size()) + 2 * l2 * (w[phase][i] - start[phase][i]);
                m[phase][i] = beta1 * m[phase][i] + (1 - beta1) * grad;
                v[phase][i] = beta2 * v[phase][i] + (1 - beta2) * grad * grad;
                // The averages start at zero and are scaled up to make good for it: at step 1, m
                // is 0.1 * grad and mh is grad again, so the first move is about rate, half a
                // point, for any gradient far above 1e-12.
                const double mh = m[phase][i] / (1 - std::pow(beta1, step));
                const double vh = v[phase][i] / (1 - std::pow(beta2, step));
                w[phase][i] -= rate * mh / (std::sqrt(vh) + 1e-12);
            }
        }
    }
    for (int i = 0; i < kFeatureCount; i++) {
        weights.middle[i] = int(std::lround(w[0][i]));
        weights.ending[i] = int(std::lround(w[1][i]));
    }
    // The games may value a man about to crown above a king; crowning must still pay.
    for (int* phase : {weights.middle, weights.ending})
        phase[kFeatureKings] = std::max(phase[kFeatureKings],
                                        phase[kFeatureMen] + CrowningBonus(phase) + kCrowningGain);
    // Measured on the rounded weights with the kings already raised, at the same scale as
    // lossBefore, so that the two compare.
    report.lossAfter = Loss(samples, weights, report.scale);
    return report;
}

std::string WeightsText(const EvalWeights& weights) {
    std::string text;
    for (const int* row : {weights.middle, weights.ending}) {
        text += "    {";
        for (int i = 0; i < kFeatureCount; i++) {
            text += std::to_string(row[i]);
            if (i + 1 < kFeatureCount) text += ", ";
        }
        text += "},\n";
    }
    return text;
}

}  // namespace strong::tune
