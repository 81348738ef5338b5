/*
 * Checks the network's loading, input numbering, integer evaluation and incremental accumulators
 * against slow reference code written from their description. Most tests build a random net with
 * the fixture, pass it through LoadInto as an encoded file, and then run it on each SIMD path that
 * Paths reports. An Accumulator is filled by Refresh or derived by Update before Evaluate reads
 * it, and the results must equal ReferenceScore or a fresh refresh exactly. Only the comparison
 * with the float model allows a tolerance. Network::Default is shared by the whole program, so the
 * test that loads it must unload it again.
 */
#include "strong/network.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/fen.h"
#include "strong/accumulator_stack.h"
#include "strong/bitmovegen.h"
#include "strong/search.h"
#include "tests/strong/network_fixture.h"

namespace strong {
namespace {

using netfixture::FloatNet;
using netfixture::QuantNet;

// The 128 inputs straight from their description: the public number, turned for White to move.
std::vector<int> ActiveInputs(const Position& p) {
    std::vector<int> active;
    for (int s = 0; s < kSquares; s++) {
        const Bitboard bit = Bit(s);
        if ((p.Occupied() & bit) == 0) continue;
        const TPlayer owner = (p.pieces[WHITE] & bit) ? WHITE : BLACK;
        const bool king = (p.kings & bit) != 0;
        const int number = PublicNumberOf(s);
        const int v = p.side == BLACK ? number : 33 - number;
        // Own men, own kings, the opponent's men and the opponent's kings are blocks of 32 inputs
        // each. With White to move, a white king on 5 has v = 28 and kind 1, which gives input 32
        // + 28 - 1 = 59.
        const int kind = (owner == p.side ? 0 : 2) + (king ? 1 : 0);
        active.push_back(kind * 32 + v - 1);
    }
    return active;
}

// Subtracting one before the division keeps a full board in the last bucket: 24 pieces with 4
// buckets give 23 * 4 / 24 = 3, where 24 * 4 / 24 would be 4.
int BucketFor(const Position& p, int buckets) {
    const int pieces = std::popcount(p.Occupied());
    return std::min(buckets - 1, (pieces - 1) * buckets / 24);
}

// The quantised network's integer arithmetic, one step after the other.
int ReferenceScore(const QuantNet& q, const Position& p) {
    const std::vector<int> active = ActiveInputs(p);
    std::vector<int> a1(size_t(q.l1));
    for (int j = 0; j < q.l1; j++) {
        // Summed in int, wider than the accumulator's 16-bit values, so a sum that leaves their
        // range is seen here instead of wrapping.
        int acc = q.b1[size_t(j)];
        for (int i : active) acc += q.w1[size_t(i) * size_t(q.l1) + size_t(j)];
        // An extreme net reaches at most 24 * 1300 + 800 = 32000. Beyond int16 the two sides could
        // differ without any error in the kernels.
        EXPECT_TRUE(acc >= INT16_MIN && acc <= INT16_MAX) << "the test's net leaves int16";
        // 127 stands for 1.0 at this layer's scale, so this is the float model's clamp to 0..1.
        a1[size_t(j)] = std::clamp(acc, 0, 127);
    }
    const auto& b = q.bucket[size_t(BucketFor(p, q.buckets))];
    const auto layer = [](const std::vector<int8_t>& w, const std::vector<int32_t>& bias,
                          const std::vector<int>& in, int rows) {
        std::vector<int> out(static_cast<size_t>(rows));
        const size_t n = in.size();
        for (size_t k = 0; k < size_t(rows); k++) {
            // Even 2048 inputs of 127 on weights of -128 sum to only 33,292,288 in size, and with
            // a bias of up to 6,000,000 that fits int32 easily.
            int32_t z = bias[k];
            for (size_t j = 0; j < n; j++) z += w[k * n + j] * in[j];
            // Inputs scaled by 127 times weights scaled by 64 make a sum scaled by 8128; the shift
            // by 6 brings it back to 127. A sum of 8128 becomes 127, and one of 63 becomes 0.
            out[k] = std::clamp(z >> 6, 0, 127);
        }
        return out;
    };
    const std::vector<int> a2 = layer(b.w2, b.b2, a1, q.l2);
    const std::vector<int> a3 = layer(b.w3, b.b3, a2, q.l3);
    int32_t out = b.b4;
    for (size_t k = 0; k < size_t(q.l3); k++) out += b.w4[k] * a3[k];
    // Turns the 8128 scale into hundredths of a man, truncating towards zero: 8128 gives 100, and
    // -8127 gives -99. With at most 256 units in the third layer, the product by 100 stays near
    // 426 million and fits int32.
    return out * 100 / (127 * 64);
}

// The float model the quantised one stands for, in men.
double FloatOutput(const FloatNet& f, const Position& p) {
    const std::vector<int> active = ActiveInputs(p);
    std::vector<double> h1(size_t(f.l1));
    for (size_t j = 0; j < h1.size(); j++) {
        double z = f.b1[j];
        for (int i : active) z += f.w1[size_t(i) * size_t(f.l1) + j];
        // The same clamp as the integer code's 0..127, here without any rounding.
        h1[j] = std::clamp(z, 0.0, 1.0);
    }
    const auto& b = f.bucket[size_t(BucketFor(p, f.buckets))];
    const auto layer = [](const std::vector<float>& w, const std::vector<float>& bias,
                          const std::vector<double>& in) {
        std::vector<double> out(bias.size());
        for (size_t k = 0; k < out.size(); k++) {
            double z = bias[k];
            for (size_t j = 0; j < in.size(); j++) z += w[k * in.size() + j] * in[j];
            out[k] = std::clamp(z, 0.0, 1.0);
        }
        return out;
    };
    // The inner call is the second layer and its output feeds the third. The output layer below
    // has no clamp, so the score may take either sign.
    const std::vector<double> h3 = layer(b.w3, b.b3, layer(b.w2, b.b2, h1));
    double y = b.b4;
    for (size_t k = 0; k < h3.size(); k++) y += b.w4[k] * h3[k];
    return y;
}

// Positions of random games from the start, every one of them, kings and captures among them.
std::vector<Position> RandomGamePositions(int games, uint32_t seed) {
    // The raw generator with a remainder is used because the standard fixes mt19937's output, so a
    // seed gives the same numbers with every library. Tests that pick a position by index depend
    // on that.
    std::mt19937 rng(seed);
    std::vector<Position> positions;
    for (int g = 0; g < games; g++) {
        Position p = Position::Start();
        for (int ply = 0; ply < 300; ply++) {
            // Stored before the moves are generated, so a final position without moves is part of
            // the sample too.
            positions.push_back(p);
            MoveList list;
            GenerateMoves(p, list);
            if (list.size == 0) break;
            p = p.After(list[int(rng() % unsigned(list.size))]);
        }
    }
    return positions;
}

// The position with the board turned half a turn and the colours swapped.
Position Turned(const Position& p) {
    const auto turn = [](Bitboard set) {
        Bitboard out = 0;
        while (set != 0) {
            const int s = PopLowest(set);
            // Half a turn takes square n to 33 - n, so 5 goes to 28 and turning twice gives the
            // first board back.
            out |= Bit(SquareOfInternal(InternalSquare(33 - PublicNumberOf(s))));
        }
        return out;
    };
    Position t{};
    // The sets trade owners as well as squares. Kings are one set for both colours, so that one is
    // only turned.
    t.pieces[WHITE] = turn(p.pieces[BLACK]);
    t.pieces[BLACK] = turn(p.pieces[WHITE]);
    t.kings = turn(p.kings);
    t.side = Opponent(p.side);
    // Computed last, because the key depends on the pieces, kings and side set above.
    t.key = t.ComputeKey();
    return t;
}

// The portable path is always first. PortableAndSimdPathsAgree relies on this: it starts at index
// 1 and takes a list of one to mean that there is no SIMD path.
std::vector<SimdPath> Paths() {
    std::vector<SimdPath> paths = {SimdPath::kPortable};
    for (SimdPath path : {SimdPath::kAvx2, SimdPath::kAvx512})
        if (Network::Supports(path)) paths.push_back(path);
    return paths;
}

const char* Name(SimdPath path) {
    return path == SimdPath::kAvx512 ? "avx512" : path == SimdPath::kAvx2 ? "avx2" : "portable";
}

// Fills a network passed by reference because ASSERT_TRUE can only be used in a function returning
// void. Going through Encode means that the file reader is exercised along with the evaluation.
void LoadInto(Network& network, const QuantNet& q) {
    const std::vector<uint8_t> file = netfixture::Encode(q);
    std::string error;
    ASSERT_TRUE(network.LoadFromMemory(file.data(), file.size(), error)) << error;
}

TEST(NetworkCrc, MatchesTheStandardCheckValue) {
    const char* text = "123456789";
    EXPECT_EQ(Crc32(reinterpret_cast<const uint8_t*>(text), 9), 0xCBF43926u);
    // The register starts at all ones and is inverted at the end, so no bytes at all give 0, and
    // the null pointer has nothing to be read from.
    EXPECT_EQ(Crc32(nullptr, 0), 0u);
}

TEST(NetworkFeatures, StartSeenByEitherSideToMove) {
    // Black to move: its men are its own on 1..12, White's the opponent's on 21..32.
    const Position start = Position::Start();
    // The mover's men fill inputs 0..11 and the opponent's fill 84..95, already in ascending
    // order.
    std::vector<int> expected;
    for (int v = 1; v <= 12; v++) expected.push_back(v - 1);
    for (int v = 21; v <= 32; v++) expected.push_back(64 + v - 1);
    std::vector<int> got;
    for (int s = 0; s < kSquares; s++) {
        if (start.pieces[BLACK] & Bit(s)) got.push_back(net::FeatureIndex(BLACK, BLACK, false, s));
        if (start.pieces[WHITE] & Bit(s)) got.push_back(net::FeatureIndex(BLACK, WHITE, false, s));
    }
    // The features were gathered by square index, which runs in another order than the input
    // numbers.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
    // White to move sees the same board with the roles turned.
    got.clear();
    // White's man on 32 is seen as 33 - 32 = 1 and takes input 0, as Black's man on 1 did, so the
    // expected list serves again.
    for (int s = 0; s < kSquares; s++) {
        if (start.pieces[WHITE] & Bit(s)) got.push_back(net::FeatureIndex(WHITE, WHITE, false, s));
        if (start.pieces[BLACK] & Bit(s)) got.push_back(net::FeatureIndex(WHITE, BLACK, false, s));
    }
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
    // Kings are the kinds after the men.
    const int square = SquareOfInternal(InternalSquare(5));
    // Square 5 is the fifth input of its block, hence the offset 4. White to move sees the same
    // square as 28, hence 28 - 1 below.
    EXPECT_EQ(net::FeatureIndex(BLACK, BLACK, true, square), 32 + 4);
    EXPECT_EQ(net::FeatureIndex(BLACK, WHITE, true, square), 96 + 4);
    EXPECT_EQ(net::FeatureIndex(WHITE, WHITE, true, square), 32 + 28 - 1);
}

TEST(NetworkFeatures, BucketsSplitTheTwentyFourPieces) {
    struct Case {
        int pieces, buckets, bucket;
    };
    // Most cases sit on either side of a border. With 8 buckets, 21 pieces give 20 * 8 / 24 = 6
    // and 22 give 21 * 8 / 24 = 7.
    const Case cases[] = {{24, 1, 0}, {1, 1, 0},  {24, 4, 3}, {19, 4, 3}, {18, 4, 2},
                          {7, 4, 1},  {6, 4, 0},  {1, 8, 0},  {3, 8, 0},  {4, 8, 1},
                          {24, 8, 7}, {22, 8, 7}, {21, 8, 6}, {13, 2, 1}, {12, 2, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(net::BucketOf(c.pieces, c.buckets), c.bucket)
            << c.pieces << " pieces, " << c.buckets << " buckets";
}

struct ShapeCase {
    int l1, l2, l3, buckets;
};

// Widths at the kernels' steps and off them (padding), one unit, several buckets.
const ShapeCase kShapes[] = {{256, 32, 32, 1}, {128, 32, 32, 4}, {37, 5, 7, 3},
                             {1, 1, 1, 1},     {512, 32, 32, 8}, {96, 64, 33, 2}};

std::string Describe(const ShapeCase& s) {
    return std::to_string(s.l1) + "x" + std::to_string(s.l2) + "x" + std::to_string(s.l3) + "/" +
           std::to_string(s.buckets);
}

TEST(NetworkEvaluate, EqualsTheIntegerReferenceOnEveryPath) {
    const std::vector<Position> positions = RandomGamePositions(6, 11);
    // Only one arm of the conditional below runs, so each net has its own seed and a failing shape
    // can be rebuilt alone.
    uint32_t seed = 1;
    for (const ShapeCase& s : kShapes) {
        // The float nets keep most sums inside the clamps, while the extreme ones drive them far
        // outside, where saturation in the kernels shows.
        for (const bool extreme : {false, true}) {
            const QuantNet q = extreme ? netfixture::ExtremeNet(s.l1, s.l2, s.l3, s.buckets, seed++)
                                       : netfixture::Quantise(netfixture::RandomFloatNet(
                                             s.l1, s.l2, s.l3, s.buckets, seed++));
            Network network;
            LoadInto(network, q);
            ASSERT_EQ(network.Shape().l1, s.l1);
            for (SimdPath path : Paths()) {
                // The path is switched on a network already loaded, so the same weights serve all
                // the kernels without another load.
                ASSERT_TRUE(network.SetSimd(path));
                int mismatches = 0;
                for (const Position& p : positions) {
                    Accumulator acc;
                    network.Refresh(p, acc);
                    const int got = network.Evaluate(p, acc);
                    const int expected = ReferenceScore(q, p);
                    // The count goes up with each mismatch, but only the first three are printed;
                    // the check after the loop fails for any number.
                    if (got != expected && mismatches++ < 3)
                        ADD_FAILURE() << Describe(s) << (extreme ? " extreme " : " ") << Name(path)
                                      << ": " << got << " for " << expected;
                }
                EXPECT_EQ(mismatches, 0) << Describe(s) << " " << Name(path);
            }
        }
    }
}

TEST(NetworkEvaluate, TheLargestNetworkLoadsAndEvaluates) {
    // These are the greatest sizes the loader accepts: 2048, 256, 256 and 8 buckets.
    const QuantNet q = netfixture::ExtremeNet(2048, 256, 256, 8, 5);
    Network network;
    LoadInto(network, q);
    const std::vector<Position> positions = RandomGamePositions(1, 3);
    for (SimdPath path : Paths()) {
        ASSERT_TRUE(network.SetSimd(path));
        // A sample of one position in seven, since the reference takes 2048 * 256 = 524,288
        // products for the second layer alone.
        for (size_t i = 0; i < positions.size(); i += 7)
            EXPECT_EQ(network.Evaluate(positions[i]), ReferenceScore(q, positions[i]))
                << Name(path);
    }
}

// The float model of a quantised net's own weights: what is left between the two is the
// arithmetic's rounding (the shifts, the final division).
FloatNet Dequantised(const QuantNet& q) {
    const auto scaled = [](const auto& v, double scale) {
        std::vector<float> out(v.size());
        // Divided in double and narrowed once, so the weights returned to float add as little
        // error of their own as possible.
        for (size_t i = 0; i < v.size(); i++) out[i] = float(double(v[i]) / scale);
        return out;
    };
    FloatNet f{q.l1, q.l2, q.l3, q.buckets, scaled(q.w1, 127), scaled(q.b1, 127), {}};
    // Biases are added to products of an input scaled by 127 and a weight scaled by 64, so they
    // are divided by both scales.
    for (const auto& b : q.bucket)
        f.bucket.push_back({scaled(b.w2, 64), scaled(b.b2, 127 * 64), scaled(b.w3, 64),
                            scaled(b.b3, 127 * 64), scaled(b.w4, 64), float(b.b4 / (127.0 * 64))});
    return f;
}

struct ErrorFigures {
    double mean, worst, deviation;  // of the score's error; the float scores' standard deviation
};

// Works in hundredths of a man, so the float output in men is multiplied by 100 first. The
// positions must not be empty, because every figure is divided by their number.
ErrorFigures Compare(const Network& network, const FloatNet& f,
                     const std::vector<Position>& positions) {
    double total = 0, worst = 0, sum = 0, squares = 0;
    for (const Position& p : positions) {
        const double y = 100 * FloatOutput(f, p);
        const double error = std::fabs(network.Evaluate(p) - y);
        total += error;
        worst = std::max(worst, error);
        sum += y;
        squares += y * y;
    }
    const double n = double(positions.size());
    // The deviation is the root of the mean square less the squared mean, taken over the float
    // scores and not over the errors.
    return {total / n, worst, std::sqrt(squares / n - (sum / n) * (sum / n))};
}

TEST(NetworkEvaluate, QuantisationStaysCloseToTheFloatModel) {
    const std::vector<Position> positions = RandomGamePositions(8, 21);
    for (const ShapeCase& s : {ShapeCase{256, 32, 32, 1}, ShapeCase{128, 32, 32, 4}}) {
        const FloatNet f = netfixture::RandomFloatNet(s.l1, s.l2, s.l3, s.buckets, 77);
        const QuantNet q = netfixture::Quantise(f);
        Network network;
        LoadInto(network, q);
        // Against the weights it was made from: the net says something (its scores spread over
        // men) and the rounding of the weights moves them by a fraction of that. Most of it is
        // the second layer's: weights near 1.5 / sqrt(L1) on steps of 1/64.
        const ErrorFigures weights = Compare(network, f, positions);
        // The error bounds below are relative to this spread. At a deviation of just 50, the mean
        // error could be up to 10 points and the worst up to 37.5.
        EXPECT_GT(weights.deviation, 50) << Describe(s);
        EXPECT_LT(weights.mean, 0.2 * weights.deviation) << Describe(s);
        EXPECT_LT(weights.worst, 0.75 * weights.deviation) << Describe(s);
        // Against its own weights in floats: only the shifts' flooring and the division's
        // truncation, a few points however wide the scores.
        const ErrorFigures arithmetic = Compare(network, Dequantised(q), positions);
        EXPECT_LT(arithmetic.mean, 5.0) << Describe(s);
        EXPECT_LT(arithmetic.worst, 15.0) << Describe(s);
        std::printf(
            "%s: error %.1f mean, %.1f worst from the float weights, %.2f mean, %.2f worst "
            "from their quantised values; scores' deviation %.0f\n",
            Describe(s).c_str(), weights.mean, weights.worst, arithmetic.mean, arithmetic.worst,
            weights.deviation);
    }
}

TEST(NetworkEvaluate, TheTurnedBoardWithColoursSwappedScoresTheSame) {
    Network network;
    LoadInto(network, netfixture::Quantise(netfixture::RandomFloatNet(64, 32, 32, 2, 9)));
    for (const Position& p : RandomGamePositions(3, 5)) {
        // Inputs are numbered from the mover's side, so both positions switch on the same ones: a
        // black king on 5 with Black to move becomes a white king on 28 with White to move, and 33
        // - 28 is 5.
        const Position t = Turned(p);
        // Turned builds the position by hand, so its sets and key are checked before a score is
        // drawn from it.
        ASSERT_TRUE(t.IsConsistent());
        EXPECT_EQ(network.Evaluate(p), network.Evaluate(t));
    }
}

// The search makes each child's accumulator from its parent's; after every move of random games
// it must hold what a refresh gives, on every path, also when updated in place and when taken
// back move by move.
TEST(NetworkAccumulator, IncrementalUpdatesEqualARefresh) {
    for (const ShapeCase& s : {ShapeCase{256, 32, 32, 1}, ShapeCase{37, 5, 7, 3}}) {
        Network network;
        LoadInto(network, netfixture::ExtremeNet(s.l1, s.l2, s.l3, s.buckets, 31));
        for (SimdPath path : Paths()) {
            ASSERT_TRUE(network.SetSimd(path));
            std::mt19937 rng(4);
            for (int game = 0; game < 20; game++) {
                // line and accs grow together: accs[i] is the accumulator of line[i].
                std::vector<Position> line = {Position::Start()};
                std::vector<Accumulator> accs(1);
                network.Refresh(line[0], accs[0]);
                // A second accumulator follows the same game but is overwritten at each move, so
                // an error in an earlier update would carry on to the later ones.
                Accumulator inPlace = accs[0];
                for (int ply = 0; ply < 300; ply++) {
                    MoveList list;
                    GenerateMoves(line.back(), list);
                    if (list.size == 0) break;
                    const Position next = line.back().After(list[int(rng() % unsigned(list.size))]);
                    Accumulator child, fresh;
                    network.Update(accs.back(), line.back(), next, child);
                    // Source and target are the same object here, so Update may not read an old
                    // value after it has written that place.
                    network.Update(inPlace, line.back(), next, inPlace);
                    network.Refresh(next, fresh);
                    for (int v = 0; v < 2; v++) {
                        // Only the first l1 values of 16 bits are compared. Anything a view holds
                        // past them is padding, and the updates need not agree on it.
                        ASSERT_EQ(0, std::memcmp(child.view[v], fresh.view[v], size_t(s.l1) * 2))
                            << Describe(s) << " " << Name(path) << " game " << game << " ply "
                            << ply << " view " << v;
                        ASSERT_EQ(0, std::memcmp(inPlace.view[v], fresh.view[v], size_t(s.l1) * 2))
                            << "in place, ply " << ply;
                    }
                    ASSERT_EQ(network.Evaluate(next, child), network.Evaluate(next));
                    // Appended only after the updates, which need line.back() and accs.back() to
                    // be still the parent's.
                    line.push_back(next);
                    accs.push_back(child);
                }
                // Back to the start by the reverse updates.
                Accumulator back = accs.back();
                // Going backwards, a captured piece comes back and a promoted king becomes a man
                // again, so Update must handle differences that no forward move makes. A line of
                // one position skips the loop.
                for (size_t i = line.size() - 1; i > 0; i--)
                    network.Update(back, line[i], line[i - 1], back);
                for (int v = 0; v < 2; v++)
                    ASSERT_EQ(0, std::memcmp(back.view[v], accs[0].view[v], size_t(s.l1) * 2));
            }
        }
    }
}

TEST(NetworkAccumulator, PortableAndSimdPathsAgree) {
    const std::vector<SimdPath> paths = Paths();
    if (paths.size() == 1) GTEST_SKIP() << "this processor has no SIMD path";
    const std::vector<Position> positions = RandomGamePositions(6, 8);
    for (const ShapeCase& s : kShapes) {
        Network network;
        LoadInto(network, netfixture::ExtremeNet(s.l1, s.l2, s.l3, s.buckets, 55));
        for (const Position& p : positions) {
            Accumulator portable, simd;
            ASSERT_TRUE(network.SetSimd(SimdPath::kPortable));
            network.Refresh(p, portable);
            // Scored while the portable path is still set; the loop below changes the path of this
            // same network.
            const int portableScore = network.Evaluate(p, portable);
            for (size_t i = 1; i < paths.size(); i++) {
                SCOPED_TRACE(Name(paths[i]));
                ASSERT_TRUE(network.SetSimd(paths[i]));
                // The accumulator is reused from path to path, so Refresh has to overwrite what
                // the previous one left.
                network.Refresh(p, simd);
                for (int v = 0; v < 2; v++)
                    ASSERT_EQ(0, std::memcmp(portable.view[v], simd.view[v], size_t(s.l1) * 2));
                ASSERT_EQ(network.Evaluate(p, simd), portableScore) << Describe(s);
            }
        }
    }
}

// A search's walk: each node pushes its children, some of them evaluate, at any depth.
void Walk(const Network& network, AccumulatorStack& stack, const Position& p, int ply, int depth,
          std::mt19937& rng, int& evaluations) {
    // About one node in three evaluates, so the stack is asked at plies whose parent was evaluated
    // and at plies whose parent was not. The network's own refresh of p is the expected score.
    if (rng() % 3 == 0) {
        ASSERT_EQ(stack.Evaluate(ply), network.Evaluate(p)) << "ply " << ply;
        evaluations++;
    }
    if (depth == 0) return;
    MoveList list;
    GenerateMoves(p, list);
    // The index only counts the children, up to three. The moves are drawn at random, so the same
    // child may come twice.
    for (int i = 0; i < list.size && i < 3; i++) {
        const Position child = p.After(list[int(rng() % unsigned(list.size))]);
        // The child goes to ply + 1 and must be pushed before the walk enters it. Each sibling
        // reuses that ply, so values left by the one before must not show in its scores.
        stack.Push(ply, child);
        Walk(network, stack, child, ply + 1, depth - 1, rng, evaluations);
    }
}

TEST(NetworkAccumulator, TheSearchStackEvaluatesEveryPlyAsARefresh) {
    Network network;
    LoadInto(network, netfixture::ExtremeNet(64, 32, 32, 2, 41));
    // The walk goes six plies below the root, well within the 16 asked for.
    AccumulatorStack stack(16);
    ASSERT_TRUE(stack.Ok());
    std::mt19937 rng(12);
    int evaluations = 0;
    const std::vector<Position> roots = RandomGamePositions(2, 13);
    for (size_t r = 0; r < roots.size(); r += 10) {
        // The same stack serves root after root, so SetRoot must also put an end to what the last
        // walk left behind.
        stack.SetRoot(network, roots[r]);
        Walk(network, stack, roots[r], 0, 6, rng, evaluations);
    }
    // Guards against a walk that checks too little. A full tree has 1 + 3 + 9 + ... + 729 = 1093
    // nodes, of which about a third evaluate, so several roots are needed to pass.
    EXPECT_GT(evaluations, 1000);
}

// A file of a small net and a byte change, each with the words its refusal must say.
struct BadFile {
    const char* name;
    // A plain function pointer, so the lambdas in the table must capture nothing.
    void (*damage)(std::vector<uint8_t>& file);
    const char* message;
};

// Overwrites four bytes in place, lowest first as in the file. The checksum covers only the
// payload, so a changed header field has to be caught by a check of its own.
void PutU32(std::vector<uint8_t>& file, size_t at, uint32_t value) {
    for (int i = 0; i < 4; i++) file[at + size_t(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// Each entry damages an encoded net of 16x8x4 with 2 buckets, and the message need only be part of
// the error. Setting byte 4 of the payload size adds 2 to the 32nd, which a reader that took just
// the low half would miss.
const BadFile kBadFiles[] = {
    {"empty", [](std::vector<uint8_t>& f) { f.clear(); }, "too short"},
    {"header cut", [](std::vector<uint8_t>& f) { f.resize(39); }, "too short"},
    {"wrong magic", [](std::vector<uint8_t>& f) { f[3] = 'X'; }, "not a network file"},
    {"version 2", [](std::vector<uint8_t>& f) { PutU32(f, netfixture::kVersionAt, 2); },
     "version 2"},
    {"version 0", [](std::vector<uint8_t>& f) { PutU32(f, netfixture::kVersionAt, 0); },
     "version 0"},
    {"encoding 2", [](std::vector<uint8_t>& f) { PutU32(f, netfixture::kEncodingAt, 2); },
     "input encoding 2"},
    {"L1 0", [](std::vector<uint8_t>& f) { PutU32(f, netfixture::kL1At, 0); },
     "L1 = 0 is out of range 1..2048"},
    {"L1 2049", [](std::vector<uint8_t>& f) { PutU32(f, netfixture::kL1At, 2049); },
     "L1 = 2049 is out of range"},
    {"L2 0", [](std::vector<uint8_t>& f) { PutU32(f, netfixture::kL2At, 0); },
     "L2 = 0 is out of range 1..256"},
    {"L2 257", [](std::vector<uint8_t>& f) { PutU32(f, netfixture::kL2At, 257); },
     "L2 = 257 is out"},
    {"L3 257", [](std::vector<uint8_t>& f) { PutU32(f, netfixture::kL3At, 257); },
     "L3 = 257 is out of range 1..256"},
    {"buckets 0", [](std::vector<uint8_t>& f) { PutU32(f, netfixture::kBucketsAt, 0); },
     "buckets = 0 is out of range 1..8"},
    {"buckets 9", [](std::vector<uint8_t>& f) { PutU32(f, netfixture::kBucketsAt, 9); },
     "buckets = 9"},
    {"huge L1", [](std::vector<uint8_t>& f) { PutU32(f, netfixture::kL1At, 0xFFFFFFFFu); },
     "L1 = 4294967295 is out of range"},
    {"L1 the header's sizes disagree with",
     [](std::vector<uint8_t>& f) { PutU32(f, netfixture::kL1At, 17); },
     "the header gives 4560 payload bytes, but layers of 17x8x4 with 2 buckets take"},
    {"payload field one too many",
     [](std::vector<uint8_t>& f) { PutU32(f, netfixture::kPayloadAt, 4561); },
     "the header gives 4561 payload bytes"},
    {"payload field over 4 GB", [](std::vector<uint8_t>& f) { f[netfixture::kPayloadAt + 4] = 1; },
     "payload bytes, but"},
    {"truncated", [](std::vector<uint8_t>& f) { f.pop_back(); },
     "truncated: 4559 payload bytes after the header, where 16x8x4 with 2 buckets take 4560"},
    {"header only", [](std::vector<uint8_t>& f) { f.resize(40); }, "truncated: 0 payload bytes"},
    {"trailing byte", [](std::vector<uint8_t>& f) { f.push_back(0); }, "trailing data: 4561"},
    {"payload byte flipped", [](std::vector<uint8_t>& f) { f[100] ^= 0x10; },
     "the file is damaged"},
    {"last byte flipped", [](std::vector<uint8_t>& f) { f.back() ^= 1; }, "checksum"},
    {"checksum changed", [](std::vector<uint8_t>& f) { f[netfixture::kCrcAt] ^= 1; },
     "the file is damaged"},
};

TEST(NetworkLoad, RefusesABadFileAndKeepsTheNetworkItHad) {
    const QuantNet good = netfixture::Quantise(netfixture::RandomFloatNet(16, 8, 4, 2, 3));
    const QuantNet other = netfixture::Quantise(netfixture::RandomFloatNet(32, 8, 8, 1, 4));
    const std::vector<uint8_t> file = netfixture::Encode(good);
    // The first layer takes 128 * 16 * 2 + 16 * 2 = 4128 bytes. A bucket takes 128 + 32 + 32 + 16
    // + 4 + 4 = 216, and two of them bring the payload to 4560.
    ASSERT_EQ(file.size(), 40u + 4560u);
    ASSERT_EQ(file.size(), net::kHeaderBytes + net::PayloadBytes(16, 8, 4, 2));
    const Position p = RandomGamePositions(1, 2)[30];
    for (const BadFile& bad : kBadFiles) {
        std::vector<uint8_t> damaged = file;
        bad.damage(damaged);
        // A new network for each entry, so the first refusal is seen on one that never held any
        // weights.
        Network network;
        std::string error;
        EXPECT_FALSE(network.LoadFromMemory(damaged.data(), damaged.size(), error)) << bad.name;
        EXPECT_NE(error.find(bad.message), std::string::npos)
            << bad.name << ": \"" << error << "\"";
        EXPECT_FALSE(network.Loaded()) << bad.name;
        // A network already loaded stays.
        LoadInto(network, other);
        const int before = network.Evaluate(p);
        std::string again;
        EXPECT_FALSE(network.LoadFromMemory(damaged.data(), damaged.size(), again)) << bad.name;
        // The message depends on the file alone, not on whether a network was loaded before.
        EXPECT_EQ(again, error) << bad.name;
        ASSERT_TRUE(network.Loaded()) << bad.name;
        // 32 is the width of the other net; 16 would mean that the refused header had been taken
        // over.
        EXPECT_EQ(network.Shape().l1, 32) << bad.name;
        EXPECT_EQ(network.Evaluate(p), before) << bad.name;
    }
    // The undamaged file must load, which shows that the refusals came from the damage and not
    // from the file they started with.
    Network network;
    std::string error;
    EXPECT_TRUE(network.LoadFromMemory(file.data(), file.size(), error)) << error;
    EXPECT_EQ(network.Evaluate(p), ReferenceScore(good, p));
}

// 24 pieces on the largest weights of a unit, with its bias, must stay inside int16.
TEST(NetworkLoad, RefusesAFirstLayerWhoseSumsCouldLeaveInt16) {
    // The bound adds magnitudes. 24 * 1365 + 7 = 32767 loads, and a bias of 8 makes 32768 and is
    // refused. The row with -1365 and 8 is refused for the same reason, although its real sum of
    // -32752 would fit; 24 * 1200 + 3967 is 32767 again and loads.
    struct Case {
        int16_t weight, bias;
        bool loads;
    };
    // 24 * 1365 = 32760.
    const Case cases[] = {{1365, 7, true},   {1365, 8, false}, {-1365, -7, true},
                          {-1365, 8, false}, {1366, 0, false}, {1200, -3967, true}};
    for (const Case& c : cases) {
        QuantNet q = netfixture::Quantise(netfixture::RandomFloatNet(40, 8, 8, 1, 6));
        // The other units have weights of at most 32 and biases of at most 64, so they stay below
        // 833 and the error can only name this one.
        const size_t unit = 33;
        // Every fifth input makes 26 with the weight, enough for 24 pieces to stand on it at once.
        for (size_t i = 0; i < 128; i++) q.w1[i * 40 + unit] = i % 5 == 0 ? c.weight : 0;
        q.b1[unit] = c.bias;
        const std::vector<uint8_t> file = netfixture::Encode(q);
        Network network;
        std::string error;
        EXPECT_EQ(network.LoadFromMemory(file.data(), file.size(), error), c.loads)
            << c.weight << " " << c.bias;
        if (!c.loads) {
            // rfind from position 0 finds the text only at the start, so this tests how the error
            // begins.
            EXPECT_EQ(error.rfind("first-layer unit 33 can sum to ", 0), 0u) << error;
        }
    }
}

// A temporary file that goes at the end of the test.
struct TempFile {
    std::string path;
    // The path is made from the running test's name, so two of these in one test share it. The
    // first must be gone before the next is made, which is why the callers put each in its own
    // block.
    explicit TempFile(const std::vector<uint8_t>& bytes)
        : path(testing::TempDir() + "network_test_" +
               testing::UnitTest::GetInstance()->current_test_info()->name() + ".qnet") {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        // EXPECT and a return take the place of ASSERT, which cannot be used in a constructor.
        EXPECT_NE(f, nullptr);
        if (f == nullptr) return;
        EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);
    }
    ~TempFile() { std::remove(path.c_str()); }
};

TEST(NetworkLoad, FromAFileNamingItInEveryRefusal) {
    const QuantNet q = netfixture::Quantise(netfixture::RandomFloatNet(48, 16, 16, 2, 12));
    std::vector<uint8_t> bytes = netfixture::Encode(q);
    Network network;
    std::string error;
    {
        TempFile file(bytes);
        ASSERT_TRUE(network.Load(file.path.c_str(), error)) << error;
        EXPECT_EQ(network.Shape().buckets, 2);
        const Position p = RandomGamePositions(1, 6)[20];
        EXPECT_EQ(network.Evaluate(p), ReferenceScore(q, p));
    }
    // Unloaded here so that the refusals below start from an empty network, which the last check
    // finds still empty.
    network.Unload();
    EXPECT_FALSE(network.Loaded());

    const std::string missing = testing::TempDir() + "no_such_network.qnet";
    EXPECT_FALSE(network.Load(missing.c_str(), error));
    EXPECT_EQ(error, missing + ": cannot open: No such file or directory");

    // Opening a directory for reading succeeds on Linux and the first read fails, so this reaches
    // the read error and not the open error.
    EXPECT_FALSE(network.Load(testing::TempDir().c_str(), error));
    EXPECT_NE(error.find(": cannot read: Is a directory"), std::string::npos) << error;

    // Byte 200 lies in the payload, which starts at 40, so the header stays valid and the checksum
    // is what fails.
    bytes[200] ^= 0xFF;
    {
        TempFile file(bytes);
        EXPECT_FALSE(network.Load(file.path.c_str(), error));
        EXPECT_EQ(error.rfind(file.path + ": checksum 0x", 0), 0u) << error;
    }
    // Larger than any network can be: refused before it is read whole.
    std::vector<uint8_t> large(net::kHeaderBytes + net::kMaxPayloadBytes + 1, 0);
    // With the right magic in place, the refusal cannot be put down to a file of another kind.
    std::memcpy(large.data(), "QNET", 4);
    {
        TempFile file(large);
        EXPECT_FALSE(network.Load(file.path.c_str(), error));
        EXPECT_NE(error.find("larger than any network file"), std::string::npos) << error;
    }
    EXPECT_FALSE(network.Loaded());
}

// A small net and its scores of positions, kept as files so that any other reader or writer
// of the format (the training's exporter) can be held against the same numbers.
TEST(NetworkLoad, TheGoldenFileScoresAsRecorded) {
    const std::string dir = std::string(GOLDEN_DIR) + "/";
    Network network;
    std::string error;
    ASSERT_TRUE(network.Load((dir + "network_small.qnet").c_str(), error)) << error;
    EXPECT_EQ(network.Shape().l1, 24);
    EXPECT_EQ(network.Shape().buckets, 2);
    std::ifstream scores(dir + "network_small.txt");
    std::string line;
    int count = 0;
    while (std::getline(scores, line)) {
        // A line is a FEN, a tab and the recorded score, which must be met exactly on each path.
        const size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        TPosition core;
        ASSERT_TRUE(ParseFen(line.substr(0, tab), core, error, TPieceLimit::Any)) << error;
        const Position p = Position::FromCore(core);
        for (SimdPath path : Paths()) {
            ASSERT_TRUE(network.SetSimd(path));
            EXPECT_EQ(network.Evaluate(p), std::stoi(line.substr(tab + 1))) << line;
        }
        count++;
    }
    // Also catches a scores file that did not open, since the loop would then end without having
    // checked a line.
    EXPECT_EQ(count, 41);
}

TEST(NetworkLoad, TheEnginesNetworkStartsUnloaded) {
    // This holds only while no earlier test leaves the shared network loaded, so a test that loads
    // it has to unload it.
    EXPECT_FALSE(Network::Default().Loaded());
    EXPECT_EQ(&Network::Default(), &Network::Default());
}

// With the engine's network loaded, the search scores its leaves with it: a one-ply search
// from the start (no capture can arise) is the best of the replies' network scores.
TEST(NetworkSearch, TheSearchScoresLeavesWithTheLoadedNetwork) {
    const std::string path = std::string(GOLDEN_DIR) + "/network_small.qnet";
    std::string error;
    ASSERT_TRUE(Network::Default().Load(path.c_str(), error)) << error;
    const Position root = Position::Start();
    Search search;
    EXPECT_EQ(search.Evaluate(root), Network::Default().Evaluate(root));
    MoveList list;
    GenerateMoves(root, list);
    int best = -100000;
    // Each reply is scored for the opponent, who is then to move, so the sign is turned before the
    // best is taken.
    for (const Move& m : list) best = std::max(best, -Network::Default().Evaluate(root.After(m)));
    Limits limits;
    limits.depth = 1;
    const Result result = search.Run(root, limits, nullptr, nullptr, nullptr);
    // Unloaded before the assertion below, which would leave the test on failure and keep the
    // shared network loaded for the tests after it.
    Network::Default().Unload();
    ASSERT_TRUE(result.hasMove);
    EXPECT_EQ(result.score, best);
}

}  // namespace
}  // namespace strong
