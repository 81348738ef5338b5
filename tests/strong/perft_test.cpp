/*
 * Checks the bitboard Perft leaf counts against a table of known totals and against the core's own
 * Perft. Each position is converted with Position::FromCore and counted with the third argument
 * left at its default and, where the tree is small enough, with false.
 */
#include "core/perft.h"

#include <gtest/gtest.h>

#include "strong/bitperft.h"
#include "tests/strong/core_positions.h"
#include "tests/support/perft_table.h"

namespace strong {
namespace {

TEST(Perft, TheCoresTable) {
    for (const TPerftCase& c : PERFT_TABLE) {
        const Position p = Position::FromCore(CorePosition(c.fen));
        EXPECT_EQ(Perft(p, c.depth), uint64_t(c.leaves)) << c.fen << " depth " << c.depth;
        EXPECT_EQ(Perft(p, c.depth, false), uint64_t(c.leaves)) << c.fen << " depth " << c.depth;
    }
}

// Depth after depth up to six while the tree stays small enough for a test run.
void ExpectCoresPerft(const TPosition& core) {
    const Position p = Position::FromCore(core);
    for (int depth = 1; depth <= 6; depth++) {
        const long long expected = Perft(core.Board, core.Turn, depth);
        // A failed ASSERT returns from this helper only, so the caller's loop still goes on to its
        // next position.
        ASSERT_EQ(Perft(p, depth), uint64_t(expected)) << FormatFen(core) << " depth " << depth;
        if (expected < 20000) {
            ASSERT_EQ(Perft(p, depth, false), uint64_t(expected))
                << FormatFen(core) << " depth " << depth;
        }
        // Tested after the comparison, so the depth that crosses the limit is still checked: with
        // 150000 leaves at depth 5, depth 5 is compared and depth 6 is never counted.
        if (expected > 100000) break;
    }
}

TEST(Perft, CoresCountsFromRandomGames) {
    const std::vector<TPosition> positions = RandomGamePositions(3, 30, 120);
    for (size_t i = 0; i < positions.size(); i += 7) ExpectCoresPerft(positions[i]);
}

TEST(Perft, CoresCountsFromRandomPlacementsWithKings) {
    for (const TPosition& core : RandomPlacements(4, 300)) ExpectCoresPerft(core);
}

}  // namespace
}  // namespace strong
