#include "core/perft.h"

#include <gtest/gtest.h>

#include "strong/bitperft.h"
#include "tests/strong/core_positions.h"

namespace strong {
namespace {

TEST(Perft, TheCoresTable) {
    const struct {
        const char* fen;
        int depth;
        uint64_t leaves;
    } cases[] = {
        {"B:W21-32:B1-12", 0, 1},
        {"B:W21-32:B1-12", 1, 7},
        {"B:W21-32:B1-12", 2, 49},
        {"B:W21-32:B1-12", 3, 302},
        {"B:W21-32:B1-12", 4, 1469},
        {"B:W21-32:B1-12", 5, 7361},
        {"B:W21-32:B1-12", 6, 36768},
        {"B:W21-32:B1-12", 7, 179740},
        {"B:W21-32:B1-12", 8, 845931},
        {"B:W21-32:B1-12", 9, 3963680},
        {"W:W21-32:B1-12", 1, 7},
        {"W:W16,32:B11", 1, 1},         // a forced capture
        {"W:WK19:B14,15,22,23", 1, 2},  // two king loops, both counted
        {"W:WK19:B14,15,22,23", 2, 0},  // nothing left to move
        {"B:W:B", 3, 0},                // no pieces, no moves
        {"B:W:B", 0, 1},
    };
    for (const auto& c : cases) {
        const Position p = Position::FromCore(CorePosition(c.fen));
        EXPECT_EQ(Perft(p, c.depth), c.leaves) << c.fen << " depth " << c.depth;
        EXPECT_EQ(Perft(p, c.depth, false), c.leaves) << c.fen << " depth " << c.depth;
    }
}

// Depth after depth up to six while the tree stays small enough for a test run.
void ExpectCoresPerft(const TPosition& core) {
    const Position p = Position::FromCore(core);
    for (int depth = 1; depth <= 6; depth++) {
        const long long expected = Perft(core.Board, core.Turn, depth);
        ASSERT_EQ(Perft(p, depth), uint64_t(expected)) << FormatFen(core) << " depth " << depth;
        if (expected < 20000) {
            ASSERT_EQ(Perft(p, depth, false), uint64_t(expected))
                << FormatFen(core) << " depth " << depth;
        }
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
