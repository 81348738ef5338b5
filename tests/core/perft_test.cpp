#include "core/perft.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fen.h"

namespace {

TEST(Perft, LeafCountsAndTheBoardUnchanged) {
    const struct {
        const char* fen;
        int depth;
        long long leaves;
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
        {"W:W21-32:B1-12", 1, 7},
        {"W:W16,32:B11", 1, 1},         // a forced capture
        {"W:WK19:B14,15,22,23", 1, 2},  // two king loops
        {"B:W:B", 3, 0},                // no pieces, no moves
        {"B:W:B", 0, 1},
    };
    for (const auto& c : cases) {
        TPosition p;
        std::string error;
        ASSERT_TRUE(ParseFen(c.fen, p, error)) << error;
        const std::vector<int> before(p.Board, p.Board + BOARD_SIZE);
        EXPECT_EQ(Perft(p.Board, p.Turn, c.depth), c.leaves) << c.fen << " depth " << c.depth;
        EXPECT_EQ(std::vector<int>(p.Board, p.Board + BOARD_SIZE), before);
    }
}

}  // namespace
