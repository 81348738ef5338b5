/*
 * Holds the bitboard Position to the core's TPosition: conversion both ways, the start position,
 * the key, and playing and taking back moves. Sample positions from random games and random
 * placements are converted, played on both representations in parallel and compared as core
 * boards. The key tests check that different positions get different keys and that transposed move
 * orders meet in the same one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "strong/bitmovegen.h"
#include "strong/bitmovetext.h"
#include "strong/bitposition.h"
#include "tests/strong/core_positions.h"

namespace strong {
namespace {

// Copies the board into a vector because == on two plain arrays compares their addresses, while
// vectors compare entry by entry.
std::vector<int> BoardOf(const TPosition& p) {
    return std::vector<int>(p.Board, p.Board + BOARD_SIZE);
}

std::vector<TPosition> SamplePositions() {
    std::vector<TPosition> positions = RandomGamePositions(11, 20, 150);
    const std::vector<TPosition> placed = RandomPlacements(12, 200);
    positions.insert(positions.end(), placed.begin(), placed.end());
    return positions;
}

TEST(Position, StartIsTheCoresStart) {
    TPosition start;
    StartPosition(start);
    const Position p = Position::Start();
    EXPECT_EQ(p, Position::FromCore(start));
    EXPECT_EQ(BoardOf(p.ToCore()), BoardOf(start));
    EXPECT_EQ(p.side, BLACK);
    // Literal squares catch a setup that Start and the core conversion both get wrong in the same
    // way, which the comparisons above would let through.
    EXPECT_EQ(p.Men(WHITE), InternalRange(10, 22));
    EXPECT_EQ(p.Men(BLACK), InternalRange(32, 44));
    EXPECT_EQ(p.kings, 0u);
    EXPECT_TRUE(p.IsConsistent());
}

TEST(Position, BoardRoundTripKeepsEveryEntry) {
    for (const TPosition& core : SamplePositions()) {
        const Position p = Position::FromCore(core);
        ASSERT_TRUE(p.IsConsistent()) << FormatFen(core);
        const TPosition back = p.ToCore();
        EXPECT_EQ(BoardOf(back), BoardOf(core)) << FormatFen(core);
        // The board entries don't carry the side to move, so it needs its own check.
        EXPECT_EQ(back.Turn, core.Turn);
    }
}

TEST(Position, KeyTellsSideAndPieceKind) {
    const Position start = Position::Start();
    Position white = start;
    white.side = WHITE;
    // Writing a field directly leaves the stored key as it was, so the changed copies are compared
    // through ComputeKey.
    EXPECT_NE(white.ComputeKey(), start.key);
    Position crowned = start;
    crowned.kings = Bit(0);
    EXPECT_NE(crowned.ComputeKey(), start.key);
    Position black = start;
    // Flipping one bit in both sets hands the piece to the other colour, provided exactly one set
    // held it.
    black.pieces[WHITE] ^= Bit(0);
    black.pieces[BLACK] ^= Bit(0);
    EXPECT_NE(black.ComputeKey(), start.key);
}

// Every move played on the bitboards leaves what the core's PlayMove leaves, keeps the key in
// step (PiecesAfter the same pieces), and is taken back exactly.
TEST(Position, PlayIsTheCoresPlayAndUnplayRestores) {
    for (const TPosition& core : SamplePositions()) {
        Position p = Position::FromCore(core);
        // Kept unchanged for the whole loop: it is the state Unplay must return to, and the moves
        // in the list belong to it, so their text is also made from it and not from p, which has
        // already moved.
        const Position before = p;
        MoveList list;
        GenerateMoves(p, list);
        for (const Move& move : list) {
            int coreMove[2 * kSquares + 2];
            ASSERT_GT(CoreMove(p, move, coreMove, 2 * kSquares + 2), 0) << FormatFen(core);
            TPosition expected = core;
            expected.Play(coreMove);
            const Undo undo = p.Play(move);
            EXPECT_EQ(BoardOf(p.ToCore()), BoardOf(expected))
                << FormatFen(core) << " " << MoveText(before, move);
            EXPECT_EQ(p.side, expected.Turn);
            EXPECT_TRUE(p.IsConsistent()) << FormatFen(core) << " " << MoveText(before, move);
            EXPECT_EQ(before.After(move), p);
            // The same pieces without the key, as perft plays them.
            Position counted = before.side == WHITE ? before.PiecesAfter<WHITE>(move)
                                                    : before.PiecesAfter<BLACK>(move);
            // With the key taken from p, the comparison below can fail only on the other fields.
            counted.key = p.key;
            EXPECT_EQ(counted, p) << FormatFen(core) << " " << MoveText(before, move);
            p.Unplay(move, undo);
            EXPECT_EQ(p, before) << FormatFen(core) << " " << MoveText(before, move);
        }
    }
}

TEST(Position, TranspositionsShareTheKey) {
    // 11-15 24-20 10-14 and 10-14 24-20 11-15 reach one position.
    const auto play = [](std::vector<const char*> texts) {
        Position p = Position::Start();
        for (const char* text : texts) {
            MoveList list;
            GenerateMoves(p, list);
            Move move;
            // EXPECT and not ASSERT, since ASSERT returns without a value and this lambda returns
            // a Position.
            EXPECT_EQ(MatchMoveText(text, p, list, &move), TMoveMatch::Found) << text;
            p.Play(move);
        }
        return p;
    };
    const Position a = play({"11-15", "24-20", "10-14"});
    const Position b = play({"10-14", "24-20", "11-15"});
    EXPECT_EQ(a, b);
    // Here 9-14 replaces 10-14, so the man on 10 stays and square 9 is empty instead; the key must
    // tell the two apart.
    EXPECT_NE(a.key, play({"11-15", "24-20", "9-14"}).key);
}

}  // namespace
}  // namespace strong
