#pragma once

#include <bit>
#include <cstdint>

#include "core/move.h"

// Squares as bits of a 32-bit set. Square s (0..31) is the s-th playable square in the rules
// core's internal order (internal 10 is square 0, internal 44 square 31), as the endgame
// databases number them: row s / 4, row 0 White's back row.

namespace strong {

using Bitboard = uint32_t;

constexpr int kSquares = 32;

constexpr Bitboard Bit(int square) {
    return Bitboard(1) << square;
}

// Internal square 10..44 of a square; one ghost square is skipped every two rows.
constexpr int InternalSquareOf(int square) {
    return 10 + square + square / 8;
}

// Square 0..31 of an internal square; -1 for a ghost square or the frame.
constexpr int SquareOfInternal(int internal) {
    return IsPlayableSquare(internal) ? internal - 10 - (internal - 10) / 9 : -1;
}

// Public number 1..32 (square 0 is 32, square 31 is 1).
constexpr int PublicNumberOf(int square) {
    return kSquares - square;
}

constexpr int Row(int square) {
    return square / 4;
}

constexpr Bitboard kRow0 = 0x0000000Fu;
constexpr Bitboard kRow7 = 0xF0000000u;

// Rows where each side's men are crowned, by TPlayer.
constexpr Bitboard kCrowningRow[2] = {kRow7, kRow0};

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

// A step moves a square's bit by one of two amounts, depending on the row's parity; a jump
// (two steps, one from a row of each parity) by a single amount.
struct DirectionShift {
    int firstShift;
    Bitboard firstFrom;  // squares whose step moves by firstShift
    int secondShift;
    Bitboard secondFrom;
    int jumpShift;
    Bitboard jumpFrom;  // squares with a landing square along the direction
};

constexpr DirectionShift MakeShift(const NeighbourTables& t, Direction d) {
    DirectionShift shift{0, 0, 0, 0, 0, 0};
    bool haveFirst = false;
    for (int s = 0; s < kSquares; s++) {
        if (t.step[d][s] == 0) continue;
        const int by = std::countr_zero(t.step[d][s]) - s;
        if (!haveFirst || by == shift.firstShift) {
            shift.firstShift = by;
            shift.firstFrom |= Bit(s);
            haveFirst = true;
        } else {
            shift.secondShift = by;
            shift.secondFrom |= Bit(s);
        }
        if (t.jump[d][s] != 0) {
            shift.jumpShift = std::countr_zero(t.jump[d][s]) - s;
            shift.jumpFrom |= Bit(s);
        }
    }
    return shift;
}

// True when the shifts reproduce the tables on every square (a third step amount or an
// uneven jump would break the shift arithmetic).
constexpr bool ShiftsMatchTables(const NeighbourTables& t, const DirectionShift* shifts) {
    for (int d = 0; d < 4; d++) {
        const DirectionShift& sh = shifts[d];
        for (int s = 0; s < kSquares; s++) {
            Bitboard step = 0;
            if (sh.firstFrom & Bit(s)) step = Bit(s + sh.firstShift);
            if (sh.secondFrom & Bit(s)) step = Bit(s + sh.secondShift);
            const Bitboard jump = sh.jumpFrom & Bit(s) ? Bit(s + sh.jumpShift) : 0;
            if (step != t.step[d][s] || jump != t.jump[d][s]) return false;
        }
    }
    return true;
}

constexpr Bitboard ShiftBy(Bitboard set, int by) {
    return by >= 0 ? set << by : set >> -by;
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
    constexpr detail::DirectionShift s = kShift[D];
    return detail::ShiftBy(set & s.firstFrom, s.firstShift) |
           detail::ShiftBy(set & s.secondFrom, s.secondShift);
}

// Each square of the set moved two steps along D.
template <Direction D>
constexpr Bitboard Jump(Bitboard set) {
    constexpr detail::DirectionShift s = kShift[D];
    return detail::ShiftBy(set & s.jumpFrom, s.jumpShift);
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
