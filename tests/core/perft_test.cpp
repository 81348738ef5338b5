/*
 * Counts the leaves of the move tree from each position of PERFT_TABLE, compares them with the
 * listed number, and checks that the search put back every square it changed.
 */
#include "core/perft.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fen.h"
#include "tests/support/perft_table.h"

namespace {

TEST(Perft, LeafCountsAndTheBoardUnchanged) {
    for (const TPerftCase& c : PERFT_TABLE) {
        TPosition p;
        std::string error;
        ASSERT_TRUE(ParseFen(c.fen, p, error)) << error;
        const std::vector<int> before(p.Board, p.Board + BOARD_SIZE);
        EXPECT_EQ(Perft(p.Board, p.Turn, c.depth), c.leaves) << c.fen << " depth " << c.depth;
        EXPECT_EQ(std::vector<int>(p.Board, p.Board + BOARD_SIZE), before);
    }
}

}  // namespace
