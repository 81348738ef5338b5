/*
 * Scores a position from hand-chosen features. ComputeFeatures turns the bitboards, with the help
 * of masks built at compile time, into White-minus-Black counts and a phase; ScoreFeatures weighs
 * those counts once for the middle game and once for the ending and blends the two sums by the
 * phase. Evaluate runs both in that order and turns the result to the side to move. No state is
 * kept between calls, and the helpers that depend on direction are templates on the side.
 */
#include "strong/evaluation.h"

#include <algorithm>
#include <bit>
#include <initializer_list>

#include "strong/evalweights.h"

namespace strong {

namespace {

constexpr int Column(int square) {
    return detail::InternalColumn(InternalSquareOf(square));
}

constexpr Bitboard PublicSquares(std::initializer_list<int> numbers) {
    Bitboard set = 0;
    for (int n : numbers) set |= Bit(SquareOfInternal(InternalSquare(n)));
    return set;
}

struct Masks {
    Bitboard backRow[2];         // by TPlayer: its own first row
    Bitboard bridge[2];          // the two back-row squares that keep the other side's men out
    Bitboard centre;             // the four central squares
    Bitboard wideCentre;         // rows 2..5, columns 2..5
    Bitboard sideColumns;        // columns 0 and 7
    Bitboard nearCrown[2];       // the row before the crowning row
    Bitboard cone[2][kSquares];  // every square a man could reach on its way to the far row
};

// Runs only at compile time, so the double loop over squares costs nothing in play. A cone widens
// by one column a row: for a white man on row 5, column 3, it holds the playable squares of row 6
// in columns 2..4 and of row 7 in columns 1..5.
constexpr Masks MakeMasks() {
    Masks m{};
    for (int s = 0; s < kSquares; s++) {
        const int row = Row(s);
        const int column = Column(s);
        if (row == 0) m.backRow[WHITE] |= Bit(s);
        if (row == 7) m.backRow[BLACK] |= Bit(s);
        if (row == 6) m.nearCrown[WHITE] |= Bit(s);
        if (row == 1) m.nearCrown[BLACK] |= Bit(s);
        if (row >= 3 && row <= 4 && column >= 2 && column <= 5) m.centre |= Bit(s);
        if (row >= 2 && row <= 5 && column >= 2 && column <= 5) m.wideCentre |= Bit(s);
        if (column == 0 || column == 7) m.sideColumns |= Bit(s);
        for (int t = 0; t < kSquares; t++) {
            const int dc = Column(t) > column ? Column(t) - column : column - Column(t);
            if (Row(t) > row && dc <= Row(t) - row) m.cone[WHITE][s] |= Bit(t);
            if (Row(t) < row && dc <= row - Row(t)) m.cone[BLACK][s] |= Bit(t);
        }
    }
    m.bridge[WHITE] = PublicSquares({30, 32});
    m.bridge[BLACK] = PublicSquares({1, 3});
    return m;
}

constexpr Masks kMasks = MakeMasks();

static_assert(std::popcount(kMasks.centre) == 4 && std::popcount(kMasks.wideCentre) == 8);
// The bridge squares are given by public number, the back rows by internal row; these checks stop
// the build if the two numberings ever disagree.
static_assert((kMasks.bridge[WHITE] & kMasks.backRow[WHITE]) == kMasks.bridge[WHITE]);
static_assert((kMasks.bridge[BLACK] & kMasks.backRow[BLACK]) == kMasks.bridge[BLACK]);

// Counts steps, not pieces: each direction shifts the whole set at once, so a man with two empty
// squares ahead adds 2, and two pieces that can reach the same square each count. Kings are in the
// forward part already and only add their backward steps. Captures play no part.
template <TPlayer Side>
int Steps(const Position& p) {
    const Bitboard empty = p.Empty();
    const Bitboard own = p.pieces[Side];
    const Bitboard kings = own & p.kings;
    int n = PopCount(Step<kForward[Side][0]>(own) & empty) +
            PopCount(Step<kForward[Side][1]>(own) & empty);
    if (kings != 0)
        n += PopCount(Step<kBackward[Side][0]>(kings) & empty) +
             PopCount(Step<kBackward[Side][1]>(kings) & empty);
    return n;
}

// Men with an empty cone, each counted by how near it stands to crowning (1..7).
template <TPlayer Side>
int Runaways(const Position& p) {
    const Bitboard occupied = p.Occupied();
    int total = 0;
    for (Bitboard men = p.Men(Side); men != 0;) {
        const int s = PopLowest(men);
        // Own pieces in the cone block a man as much as enemy ones. On row 5 a white man counts 6
        // and a black one 3; the most is 7, one step from crowning, which kNearestRunaway relies
        // on.
        if ((kMasks.cone[Side][s] & occupied) == 0)
            total += Side == WHITE ? Row(s) + 1 : 8 - Row(s);
    }
    return total;
}

template <TPlayer Side>
int Advance(const Position& p) {
    // The row before crowning counts as the one before it: a man about to crown gains nothing
    // more by standing there.
    int total = 0;
    for (Bitboard men = p.Men(Side); men != 0;) {
        const int row = Row(PopLowest(men));
        // Both sides count from 0 on their own back row. A black man on row 1 has advanced 6 rows
        // and counts 5.
        total += std::min(Side == WHITE ? row : 7 - row, kAdvanceRows);
    }
    return total;
}

// Men on the row before crowning with an empty crowning square ahead.
template <TPlayer Side>
int NearCrown(const Position& p) {
    const Bitboard men = p.Men(Side) & kMasks.nearCrown[Side];
    if (men == 0) return 0;
    const Bitboard empty = p.Empty();
    // Works backwards from the empty squares to those that can step onto them, so a man with two
    // free crowning squares counts once.
    const Bitboard free = StepFrom<kForward[Side][0]>(empty) | StepFrom<kForward[Side][1]>(empty);
    return PopCount(men & free);
}

}  // namespace

const EvalWeights& DefaultWeights() {
    return kEvalWeights;
}

void ComputeFeatures(const Position& p, EvalFeatures& f) {
    const Bitboard wMen = p.Men(WHITE), bMen = p.Men(BLACK);
    const Bitboard wKings = p.Kings(WHITE), bKings = p.Kings(BLACK);
    const auto diff = [](Bitboard w, Bitboard b) { return PopCount(w) - PopCount(b); };
    int* v = f.value;
    v[kFeatureMen] = diff(wMen, bMen);
    v[kFeatureKings] = diff(wKings, bKings);
    v[kFeatureBackRank] = diff(wMen & kMasks.backRow[WHITE], bMen & kMasks.backRow[BLACK]);
    // Half a bridge is worth nothing; the value is 1, 0 or -1.
    v[kFeatureBridge] = int((wMen & kMasks.bridge[WHITE]) == kMasks.bridge[WHITE]) -
                        int((bMen & kMasks.bridge[BLACK]) == kMasks.bridge[BLACK]);
    v[kFeatureCentreMen] = diff(wMen & kMasks.centre, bMen & kMasks.centre);
    v[kFeatureCentreKings] = diff(wKings & kMasks.wideCentre, bKings & kMasks.wideCentre);
    v[kFeatureEdgeKings] = diff(wKings & kMasks.sideColumns, bKings & kMasks.sideColumns);
    v[kFeatureEdgeMen] = diff(wMen & kMasks.sideColumns, bMen & kMasks.sideColumns);
    v[kFeatureMobility] = Steps<WHITE>(p) - Steps<BLACK>(p);
    v[kFeatureRunaway] = Runaways<WHITE>(p) - Runaways<BLACK>(p);
    v[kFeatureAdvance] = Advance<WHITE>(p) - Advance<BLACK>(p);
    v[kFeatureNearCrown] = NearCrown<WHITE>(p) - NearCrown<BLACK>(p);
    const int pieces = PopCount(p.Occupied());
    const int ahead = PopCount(p.pieces[WHITE]) - PopCount(p.pieces[BLACK]);
    const int left = pieces < kPhaseFull ? kPhaseFull - pieces : 0;
    // Men and kings count alike here. With 6 white pieces against 4 black, 24 - 10 gives 14; with
    // the colours swapped it is -14, and level material gives 0.
    v[kFeatureTrade] = ahead > 0 ? left : ahead < 0 ? -left : 0;
    // The cap keeps the ending's share in ScoreFeatures from going negative.
    f.phase = pieces < kPhaseFull ? pieces : kPhaseFull;
}

// Divides once, after blending, so that little is lost to rounding. A lone king feature of 1 with
// weights 125 and 143 at phase 12 gives (1500 + 1716) / 24 = 134. Division truncates toward zero,
// so negated features give exactly the negated score.
int ScoreFeatures(const EvalFeatures& f, const EvalWeights& w) {
    int middle = 0, ending = 0;
    for (int i = 0; i < kFeatureCount; i++) {
        middle += w.middle[i] * f.value[i];
        ending += w.ending[i] * f.value[i];
    }
    return (middle * f.phase + ending * (kPhaseFull - f.phase)) / kPhaseFull;
}

int Evaluate(const Position& position, const EvalWeights& weights) {
    EvalFeatures features;
    ComputeFeatures(position, features);
    const int white = ScoreFeatures(features, weights);
    return position.side == WHITE ? white : -white;
}

}  // namespace strong
