#include "strong/table.h"

#include <gtest/gtest.h>

namespace strong {
namespace {

struct Stored {
    int score, eval, depth, move;
    Bound bound;
};

// Every field comes back as stored, at the ends of its range too.
TEST(StrongTable, KeepsEveryFieldOfAnEntry) {
    TranspositionTable table;
    ASSERT_TRUE(table.Resize(1));
    const Stored cases[] = {
        {0, 0, 0, 0, kBoundExact},          {-9999, -1200, 1, 127, kBoundUpper},
        {9998, 31000, 120, 3, kBoundLower}, {-32000, kNoEval, -1, kNoMoveIndex, kBoundUpper},
        {7654, -7, 254, 64, kBoundExact},
    };
    uint64_t key = 0x9E3779B97F4A7C15ull;
    for (const Stored& c : cases) {
        key = key * 6364136223846793005ull + 1442695040888963407ull;
        table.Store(key, c.score, c.eval, c.depth, c.move, c.bound);
        TableHit hit;
        ASSERT_TRUE(table.Probe(key, hit));
        EXPECT_EQ(hit.score, c.score);
        EXPECT_EQ(hit.eval, c.eval);
        EXPECT_EQ(hit.depth, c.depth);
        EXPECT_EQ(hit.moveIndex, c.move);
        EXPECT_EQ(hit.bound, c.bound);
    }
    TableHit hit;
    EXPECT_FALSE(table.Probe(12345, hit));
    table.Clear();
    EXPECT_FALSE(table.Probe(key, hit));
}

// A table of one bucket: four entries, so the fifth key takes the place of one of them.
TEST(StrongTable, ReplacesTheShallowestAndOldestFirst) {
    TranspositionTable table;
    ASSERT_TRUE(table.Resize(0));
    ASSERT_EQ(table.Buckets(), 1u);
    for (uint64_t k = 1; k <= 4; k++) table.Store(k, 0, 0, int(10 + k), 0, kBoundExact);
    table.Store(5, 0, 0, 1, 0, kBoundExact);
    TableHit hit;
    EXPECT_FALSE(table.Probe(1, hit));  // the shallowest went
    for (uint64_t k = 2; k <= 5; k++) EXPECT_TRUE(table.Probe(k, hit)) << k;
    // In a new search an entry of the old one weighs eight plies less a search: the shallow
    // old one goes first, then the deep old ones go before fresh ones.
    table.NewSearch();
    table.Store(6, 0, 0, 2, 0, kBoundExact);
    EXPECT_FALSE(table.Probe(5, hit));
    for (uint64_t k : {2ull, 3ull, 4ull, 6ull}) EXPECT_TRUE(table.Probe(k, hit)) << k;
    for (int i = 0; i < 4; i++) table.NewSearch();
    table.Store(7, 0, 0, 20, 0, kBoundExact);
    table.Store(8, 0, 0, 20, 0, kBoundExact);
    EXPECT_FALSE(table.Probe(6, hit));
    EXPECT_FALSE(table.Probe(2, hit));
    for (uint64_t k : {3ull, 4ull, 7ull, 8ull}) EXPECT_TRUE(table.Probe(k, hit)) << k;
}

TEST(StrongTable, ASamePositionKeepsItsMoveAndItsDeeperBound) {
    TranspositionTable table;
    ASSERT_TRUE(table.Resize(1));
    table.Store(42, 100, 5, 12, 7, kBoundLower);
    // A shallow bound of the same search keeps the deep one.
    table.Store(42, -50, 5, 3, 2, kBoundUpper);
    TableHit hit;
    ASSERT_TRUE(table.Probe(42, hit));
    EXPECT_EQ(hit.depth, 12);
    EXPECT_EQ(hit.score, 100);
    // A result without a move keeps the move known.
    table.Store(42, 30, 5, 14, kNoMoveIndex, kBoundExact);
    ASSERT_TRUE(table.Probe(42, hit));
    EXPECT_EQ(hit.depth, 14);
    EXPECT_EQ(hit.moveIndex, 7);
}

TEST(StrongTable, ASizeThatCannotBeHadKeepsTheTable) {
    TranspositionTable table;
    ASSERT_TRUE(table.Resize(2));
    const size_t buckets = table.Buckets();
    table.Store(9, 1, 2, 3, 4, kBoundExact);
    EXPECT_FALSE(table.Resize(size_t(1) << 40));
    EXPECT_EQ(table.Buckets(), buckets);
    TableHit hit;
    EXPECT_TRUE(table.Probe(9, hit));
}

}  // namespace
}  // namespace strong
