/*
 * Checks the bitboard's square numbers, neighbour tables and set shifts, with the core's board as
 * the reference. The checks form a chain: the conversions between numberings are tested first, the
 * tables are then compared with the core's board, and the shifts with the tables. A failure in an
 * early test can therefore bring down later ones.
 */
#include "strong/bitboard.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>

#include "core/notation.h"
#include "core/position.h"

namespace strong {
namespace {

TEST(Squares, NumberEveryPlayableSquareOnce) {
    Bitboard seen = 0;
    for (int s = 0; s < kSquares; s++) {
        const int internal = InternalSquareOf(s);
        EXPECT_TRUE(IsPlayableSquare(internal)) << s;
        EXPECT_EQ(SquareOfInternal(internal), s);
        EXPECT_EQ(PublicNumberOf(s), PublicSquare(internal)) << s;
        // Goes the whole way round, from square to public number to internal number and back.
        EXPECT_EQ(SquareOfInternal(InternalSquare(PublicNumberOf(s))), s);
        EXPECT_EQ(Row(s) == 0, internal < 14) << s;
        EXPECT_EQ(Row(s) == 7, internal > 40) << s;
        seen |= Bit(s);
    }
    // Holds only if the squares between them reach every bit of a Bitboard.
    EXPECT_EQ(seen, ~Bitboard(0));
    // These internal numbers, the multiples of 9, are no playable squares and must give -1.
    for (int internal : {0, 9, 18, 27, 36, 45, 54}) EXPECT_EQ(SquareOfInternal(internal), -1);
    EXPECT_EQ(kCrowningRow[WHITE], InternalRange(41, 44));
    EXPECT_EQ(std::popcount(kCrowningRow[BLACK]), 4);
}

// The core's board says where a step or a jump leads: a square that is not BORDER.
TEST(Neighbours, AgreeWithTheCoresBoard) {
    int board[BOARD_SIZE];
    ClearBoard(board);
    for (int s = 0; s < kSquares; s++) {
        const int internal = InternalSquareOf(s);
        for (int d = 0; d < 4; d++) {
            const int one = internal + kInternalStep[d];
            const int two = one + kInternalStep[d];
            // The board is asked first because SquareOfInternal gives -1 off the playable squares,
            // which is no valid bit number.
            const Bitboard step = board[one] != BORDER ? Bit(SquareOfInternal(one)) : 0;
            // A jump also needs the square it passes over, so a missing step rules it out before
            // board[two] is read.
            const Bitboard jump =
                step != 0 && board[two] != BORDER ? Bit(SquareOfInternal(two)) : 0;
            EXPECT_EQ(kNeighbours.step[d][s], step) << s << " direction " << d;
            EXPECT_EQ(kNeighbours.jump[d][s], jump) << s << " direction " << d;
        }
    }
}

template <Direction D>
void ExpectSetShiftsLikeSquares(Bitboard set) {
    Bitboard step = 0, jump = 0, stepFrom = 0, jumpFrom = 0;
    for (int s = 0; s < kSquares; s++) {
        if (set & Bit(s)) {
            step |= kNeighbours.step[D][s];
            jump |= kNeighbours.jump[D][s];
        }
        // The reverse question: s counts when its neighbour is in the set, whether or not s is.
        // For a set of just internal square 14, internal square 10 is in the result for the
        // direction leading from 10 to 14.
        if (kNeighbours.step[D][s] & set) stepFrom |= Bit(s);
        if (kNeighbours.jump[D][s] & set) jumpFrom |= Bit(s);
    }
    EXPECT_EQ(Step<D>(set), step) << std::hex << set << " direction " << D;
    EXPECT_EQ(Jump<D>(set), jump) << std::hex << set << " direction " << D;
    EXPECT_EQ(StepFrom<D>(set), stepFrom) << std::hex << set << " direction " << D;
    EXPECT_EQ(JumpFrom<D>(set), jumpFrom) << std::hex << set << " direction " << D;
}

TEST(Shifts, MoveWholeSetsLikeSingleSquares) {
    // The fixed seed gives the same sets on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int i = 0; i < 2000; i++) {
        // Single squares come first, to pin a wrong edge to one square, then the full set, then
        // random ones.
        const Bitboard set = i < 32 ? Bit(i) : i == 32 ? ~Bitboard(0) : Bitboard(random());
        ExpectSetShiftsLikeSquares<kPlus4>(set);
        ExpectSetShiftsLikeSquares<kPlus5>(set);
        ExpectSetShiftsLikeSquares<kMinus5>(set);
        ExpectSetShiftsLikeSquares<kMinus4>(set);
    }
}

TEST(SideSteps, MenGoForwardKingsEveryWay) {
    // White's men go towards row 7, Black's towards row 0.
    for (int s = 0; s < kSquares; s++) {
        // PopLowest takes the bit it returns out of the set, which ends the loop. An empty set, as
        // on the last row, checks nothing here.
        for (Bitboard to = kNeighbours.forward[WHITE][s]; to != 0;)
            EXPECT_EQ(Row(PopLowest(to)), Row(s) + 1) << s;
        for (Bitboard to = kNeighbours.forward[BLACK][s]; to != 0;)
            EXPECT_EQ(Row(PopLowest(to)), Row(s) - 1) << s;
        EXPECT_EQ(kNeighbours.forward[WHITE][s], kNeighbours.backward[BLACK][s]);
        EXPECT_EQ(kNeighbours.forward[BLACK][s], kNeighbours.backward[WHITE][s]);
    }
    // The literals below are internal numbers, where White's two forward steps add 4 and 5.
    const auto square = [](int internal) { return SquareOfInternal(internal); };
    EXPECT_EQ(kNeighbours.forward[WHITE][square(10)], Bit(square(14)) | Bit(square(15)));
    EXPECT_EQ(kNeighbours.forward[WHITE][square(13)], Bit(square(17)));  // 18 is a ghost
    // 14 + 4 = 18 is no square, so only 14 + 5 = 19 is left.
    EXPECT_EQ(kNeighbours.forward[WHITE][square(14)], Bit(square(19)));
    EXPECT_EQ(kNeighbours.forward[WHITE][square(41)], 0u);
    EXPECT_EQ(kNeighbours.forward[BLACK][square(13)], 0u);
    EXPECT_EQ(kNeighbours.backward[WHITE][square(41)], Bit(square(37)));  // 36 is a ghost
}

}  // namespace
}  // namespace strong
