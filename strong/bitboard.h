#pragma once

#include <bit>
#include <cstdint>

#include "core/move.h"
#include "core/notation.h"

// Squares as bits of a 32-bit set, numbered along the diagonals: a step along the internal
// +4 adds 1 to a square's number and one along +5 adds 7, modulo 32, on every row alike. So a
// step of a whole set is one mask (of the squares that have the neighbour) and one rotation.

namespace strong {

using Bitboard = uint32_t;

constexpr int kSquares = 32;

constexpr Bitboard Bit(int square) {
    return Bitboard(1) << square;
}

namespace detail {

// The internal squares in increasing order, 0..31, then rows of four.
constexpr int InternalIndex(int internal) {
    return internal - 10 - (internal - 10) / 9;
}
constexpr int InternalRow(int internal) {
    return InternalIndex(internal) / 4;
}
// Even rows stand on the odd columns, odd rows on the even ones.
constexpr int InternalColumn(int internal) {
    return 2 * (InternalIndex(internal) % 4) + (InternalRow(internal) % 2 == 0 ? 1 : 0);
}

// +4 goes one row towards row 7 and one column lower, +5 one row towards row 7 and one column
// higher: the first diagonal coordinate counts +4 steps, the second +5 steps. The numbers
// 1 and 7 make the map onto 0..31 one to one (checked below).
constexpr int DiagonalNumber(int internal) {
    const int row = InternalRow(internal);
    const int column = InternalColumn(internal);
    return ((row - column + 7) / 2 + 7 * ((row + column - 1) / 2)) % 32;
}

struct SquareTables {
    int internal[kSquares];
    int publicNumber[kSquares];
    int row[kSquares];
};

constexpr SquareTables MakeSquareTables() {
    SquareTables t{};
    for (int internal = 10; internal <= 44; internal++) {
        if (!IsPlayableSquare(internal)) continue;
        const int s = DiagonalNumber(internal);
        t.internal[s] = internal;
        t.publicNumber[s] = PublicSquare(internal);
        t.row[s] = InternalRow(internal);
    }
    return t;
}

constexpr SquareTables kSquareTables = MakeSquareTables();

// Every square numbered once.
constexpr bool NumbersAllSquares() {
    Bitboard seen = 0;
    for (int internal = 10; internal <= 44; internal++)
        if (IsPlayableSquare(internal)) seen |= Bit(DiagonalNumber(internal));
    return seen == ~Bitboard(0);
}
static_assert(NumbersAllSquares());

}  // namespace detail

// Internal square 10..44 of a square.
constexpr int InternalSquareOf(int square) {
    return detail::kSquareTables.internal[square];
}

// Square 0..31 of an internal square; -1 for a ghost square or the frame.
constexpr int SquareOfInternal(int internal) {
    return IsPlayableSquare(internal) ? detail::DiagonalNumber(internal) : -1;
}

// Public number 1..32 (SquareOfInternal(InternalSquare(n)) goes back).
constexpr int PublicNumberOf(int square) {
    return detail::kSquareTables.publicNumber[square];
}

// Row 0 (White's back row) to 7 (Black's).
constexpr int Row(int square) {
    return detail::kSquareTables.row[square];
}

// The squares of internal numbers first..last.
constexpr Bitboard InternalRange(int first, int last) {
    Bitboard set = 0;
    for (int internal = first; internal <= last; internal++)
        if (IsPlayableSquare(internal)) set |= Bit(SquareOfInternal(internal));
    return set;
}

// Rows where each side's men are crowned, by TPlayer.
constexpr Bitboard kCrowningRow[2] = {InternalRange(41, 44), InternalRange(10, 13)};

// The build targets the baseline x86-64, where std::popcount is a library call: the same
// count inline, with one multiply.
inline int PopCount(uint64_t set) {
#if defined(__POPCNT__)
    return std::popcount(set);
#else
    set = set - ((set >> 1) & 0x5555555555555555ull);
    set = (set & 0x3333333333333333ull) + ((set >> 2) & 0x3333333333333333ull);
    set = (set + (set >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return int((set * 0x0101010101010101ull) >> 56);
#endif
}

// Takes the lowest square out of a non-empty set.
inline int PopLowest(Bitboard& set) {
    const int square = std::countr_zero(set);
    set &= set - 1;
    return square;
}

// The four diagonal directions in the core's order: the internal steps +4, +5, -5, -4. White's
// men go +4 and +5, Black's -5 and -4; a king takes its own men's two first, then the others.
enum Direction { kPlus4 = 0, kPlus5 = 1, kMinus5 = 2, kMinus4 = 3 };
constexpr int kInternalStep[4] = {+4, +5, -5, -4};

constexpr Direction Opposite(Direction d) {
    return Direction(3 - d);
}

constexpr Direction kForward[2][2] = {{kPlus4, kPlus5}, {kMinus5, kMinus4}};
constexpr Direction kBackward[2][2] = {{kMinus5, kMinus4}, {kPlus4, kPlus5}};

namespace detail {

// The square one step (or two) from square along d, -1 off the board.
constexpr int Neighbour(int square, Direction d, int steps) {
    const int internal = InternalSquareOf(square) + steps * kInternalStep[d];
    return SquareOfInternal(internal);
}

struct NeighbourTables {
    Bitboard step[4][kSquares];      // the neighbour along a direction, empty set off the board
    Bitboard jump[4][kSquares];      // the landing square two steps along it
    Bitboard forward[2][kSquares];   // by side: both neighbours a man of the side may step to
    Bitboard backward[2][kSquares];  // the two more a king has
};

constexpr NeighbourTables MakeNeighbourTables() {
    NeighbourTables t{};
    for (int d = 0; d < 4; d++) {
        for (int s = 0; s < kSquares; s++) {
            const int one = Neighbour(s, Direction(d), 1);
            const int two = Neighbour(s, Direction(d), 2);
            t.step[d][s] = one >= 0 ? Bit(one) : 0;
            t.jump[d][s] = one >= 0 && two >= 0 ? Bit(two) : 0;
        }
    }
    for (int side = 0; side < 2; side++) {
        for (int s = 0; s < kSquares; s++) {
            t.forward[side][s] = t.step[kForward[side][0]][s] | t.step[kForward[side][1]][s];
            t.backward[side][s] = t.step[kBackward[side][0]][s] | t.step[kBackward[side][1]][s];
        }
    }
    return t;
}

// A step along a direction turns the bits of the squares that have the neighbour by one
// amount, a jump those with a landing square by twice as much.
struct DirectionShift {
    int stepBy;
    Bitboard stepFrom;  // squares with a neighbour along the direction
    int jumpBy;
    Bitboard jumpFrom;  // squares with a landing square along it
};

constexpr DirectionShift MakeShift(const NeighbourTables& t, Direction d) {
    DirectionShift shift{0, 0, 0, 0};
    for (int s = 0; s < kSquares; s++) {
        if (t.step[d][s] != 0) {
            shift.stepBy = (std::countr_zero(t.step[d][s]) - s) & 31;
            shift.stepFrom |= Bit(s);
        }
        if (t.jump[d][s] != 0) {
            shift.jumpBy = (std::countr_zero(t.jump[d][s]) - s) & 31;
            shift.jumpFrom |= Bit(s);
        }
    }
    return shift;
}

// True when the rotations reproduce the tables on every square: each direction turns every
// square by the same amount.
constexpr bool ShiftsMatchTables(const NeighbourTables& t, const DirectionShift* shifts) {
    for (int d = 0; d < 4; d++) {
        const DirectionShift& sh = shifts[d];
        for (int s = 0; s < kSquares; s++) {
            const Bitboard step = std::rotl(Bit(s) & sh.stepFrom, sh.stepBy);
            const Bitboard jump = std::rotl(Bit(s) & sh.jumpFrom, sh.jumpBy);
            if (step != t.step[d][s] || jump != t.jump[d][s]) return false;
        }
    }
    return true;
}

}  // namespace detail

constexpr detail::NeighbourTables kNeighbours = detail::MakeNeighbourTables();

constexpr detail::DirectionShift kShift[4] = {
    detail::MakeShift(kNeighbours, kPlus4), detail::MakeShift(kNeighbours, kPlus5),
    detail::MakeShift(kNeighbours, kMinus5), detail::MakeShift(kNeighbours, kMinus4)};

static_assert(detail::ShiftsMatchTables(kNeighbours, kShift));

// Each square of the set moved one step along D; squares that would leave the board drop out.
template <Direction D>
constexpr Bitboard Step(Bitboard set) {
    return std::rotl(set & kShift[D].stepFrom, kShift[D].stepBy);
}

// Each square of the set moved two steps along D.
template <Direction D>
constexpr Bitboard Jump(Bitboard set) {
    return std::rotl(set & kShift[D].jumpFrom, kShift[D].jumpBy);
}

// The square a jump along D that lands on to starts from.
template <Direction D>
constexpr int JumpOrigin(int to) {
    return (to - kShift[D].jumpBy) & 31;
}

// The squares whose neighbour along D is in the set.
template <Direction D>
constexpr Bitboard StepFrom(Bitboard set) {
    return Step<Opposite(D)>(set);
}

// The squares whose landing square along D is in the set.
template <Direction D>
constexpr Bitboard JumpFrom(Bitboard set) {
    return Jump<Opposite(D)>(set);
}

}  // namespace strong
