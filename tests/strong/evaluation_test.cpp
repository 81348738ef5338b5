#include "strong/evaluation.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/benchpositions.h"
#include "tests/strong/search_support.h"

namespace strong {
namespace {

// The board turned by half a turn with the colours swapped: the same game for the other side.
Position Mirrored(const Position& p) {
    const auto turn = [](Bitboard set) {
        Bitboard out = 0;
        while (set != 0) {
            const int s = PopLowest(set);
            out |= Bit(SquareOfInternal(54 - InternalSquareOf(s)));
        }
        return out;
    };
    Position m;
    m.pieces[WHITE] = turn(p.pieces[BLACK]);
    m.pieces[BLACK] = turn(p.pieces[WHITE]);
    m.kings = turn(p.kings);
    m.side = Opponent(p.side);
    m.key = m.ComputeKey();
    return m;
}

const char* const POSITIONS[] = {
    "W:W6,K11,12,K15,K23:BK31,K32", "B:W21,22,23:B1,2,3",   "W:WK1,K2:B21,22",
    "W:W9,10,11,12:B21,22,23,24",   "B:WK14,K15,18:B5,K30",
};

TEST(StrongEvaluation, IsTheSameForEitherSide) {
    for (int i = 0; i < BENCH_POSITION_COUNT; i++) {
        const Position p = FromFen(BENCH_POSITIONS[i]);
        EXPECT_EQ(Evaluate(p), Evaluate(Mirrored(p))) << BENCH_POSITIONS[i];
    }
    for (const char* fen : POSITIONS) {
        const Position p = FromFen(fen);
        EXPECT_EQ(Evaluate(p), Evaluate(Mirrored(p))) << fen;
        // The side to move's score is the other side's loss.
        Position other = p;
        other.side = Opponent(p.side);
        EXPECT_EQ(Evaluate(p), -Evaluate(other)) << fen;
    }
}

TEST(StrongEvaluation, TheStartIsEven) {
    EXPECT_EQ(Evaluate(Position::Start()), 0);
}

// A man more is worth about a man; a king more than a man.
TEST(StrongEvaluation, WeighsTheMaterial) {
    const int man = Evaluate(FromFen("W:W21,22,23,24:B1,2,3"));
    EXPECT_GT(man, 60);
    EXPECT_LT(man, 160);
    EXPECT_GT(Evaluate(FromFen("W:WK21,22,23:B1,2,3")), Evaluate(FromFen("W:W25,22,23:B1,2,3")));
}

// Crowning always pays: a man one step from the far row, free to go, is worth less than the
// king it becomes, in the middle game and in the ending.
TEST(StrongEvaluation, AKingIsWorthMoreThanTheManAboutToCrown) {
    const struct {
        const char* man;
        const char* king;
    } pairs[] = {
        {"W:W6,21,22,23,24,25,26:B9,10,11,12,13,14", "W:WK2,21,22,23,24,25,26:B9,10,11,12,13,14"},
        {"W:W6:B12", "W:WK2:B12"},
        {"W:W8,K20:B19,K27", "W:WK4,K20:B19,K27"},
    };
    for (const auto& pair : pairs)
        EXPECT_LT(Evaluate(FromFen(pair.man)), Evaluate(FromFen(pair.king))) << pair.man;
}

// A man with nothing between it and the crowning row counts more than one that is stopped.
TEST(StrongEvaluation, ARunawayManCounts) {
    EXPECT_GT(Evaluate(FromFen("W:W16,29:B1,28")), Evaluate(FromFen("W:W16,29:B2,28")));
}

TEST(StrongEvaluation, TheFeaturesGiveTheScore) {
    for (const char* fen : POSITIONS) {
        const Position p = FromFen(fen);
        EvalFeatures f;
        ComputeFeatures(p, f);
        EXPECT_GE(f.phase, 0);
        EXPECT_LE(f.phase, kPhaseFull);
        const int white = ScoreFeatures(f, DefaultWeights());
        EXPECT_EQ(Evaluate(p), p.side == WHITE ? white : -white) << fen;
        // Men count as themselves.
        EXPECT_EQ(f.value[kFeatureMen], PopCount(p.Men(WHITE)) - PopCount(p.Men(BLACK)));
        EXPECT_EQ(f.value[kFeatureKings], PopCount(p.Kings(WHITE)) - PopCount(p.Kings(BLACK)));
    }
}

}  // namespace
}  // namespace strong
