#include "hashtable.h"

#include <gtest/gtest.h>

#include "engine_support.h"
#include "random.h"

namespace {

THashEntry Entry(int lock, int depth, int score = 0, int bound = 0, int best = 0) {
    THashEntry e;
    e.bound = (unsigned char)bound;
    e.lock = lock;
    e.score = short(score);
    e.bestMoveIndex = (signed char)best;
    e.depth = short(depth);
    e.fresh = 0;
    return e;
}

// The stored slot of a one-entry bucket.
THashEntry& Slot(THashTable& table, int key1, int i = 0) {
    return table.buckets[unsigned(key1) % unsigned(table.bucketCount)][i];
}

bool Same(const THashEntry& a, const THashEntry& b) {
    return a.bound == b.bound && a.lock == b.lock && a.score == b.score &&
           a.bestMoveIndex == b.bestMoveIndex && a.depth == b.depth && a.fresh == b.fresh;
}

TEST(HashTable, NewTableIsEmptyAndItsKeysAreInRange) {
    struct Case {
        int buckets;
        int limit;
    } cases[] = {{HASH_BUCKETS, 262144}, {5, 8}, {1, 1}, {0, 1}};
    for (Case c : cases) {
        THashTable table(c.buckets, 1);
        EXPECT_GE(table.bucketCount, 1);
        for (int b = 0; b < table.bucketCount; b++) {
            const THashEntry& e = table.buckets[b][0];
            ASSERT_TRUE(e.lock == -1 && e.depth == 0 && e.fresh == 0) << b;
        }
        for (int s = 10; s <= 44; s++)
            for (int p = 0; p < 4; p++) {
                ASSERT_GE(table.indexKeys[s][p], 0);
                ASSERT_LE(table.indexKeys[s][p], c.limit);
                ASSERT_GE(table.lockKeys[s][p], 0);
                ASSERT_LE(table.lockKeys[s][p], c.limit);
            }
        for (int k :
             {table.blackIndexKey, table.whiteIndexKey, table.blackLockKey, table.whiteLockKey}) {
            EXPECT_GE(k, 0);
            EXPECT_LE(k, c.limit);
        }
        EXPECT_NE(table.blackIndexKey, table.whiteIndexKey) << c.buckets;
        EXPECT_NE(table.blackLockKey, table.whiteLockKey) << c.buckets;
    }
}

TEST(HashTable, KeysAreTheSameInEveryTable) {
    THashTable other(HASH_BUCKETS, 1);
    EXPECT_EQ(std::memcmp(other.indexKeys, HashTable->indexKeys, sizeof other.indexKeys), 0);
    EXPECT_EQ(std::memcmp(other.lockKeys, HashTable->lockKeys, sizeof other.lockKeys), 0);
    EXPECT_EQ(other.whiteIndexKey, HashTable->whiteIndexKey);
    EXPECT_EQ(other.whiteLockKey, HashTable->whiteLockKey);
    // The keys are drawn straight after seeding: the first draw is the first uniform value.
    EXPECT_EQ(other.indexKeys[10][0], int(0.5873639583587646 * 262145));
}

// Replays the generator from the table's seeds: every key number is the next draw, square by
// square and piece by piece, index keys before lock keys, then the side numbers.
TEST(HashTable, KeyNumbersAreDrawnInTheirFixedOrder) {
    struct Case {
        int buckets;
        int limit;
    } cases[] = {{HASH_BUCKETS, 262144}, {5, 8}};
    for (Case c : cases) {
        THashTable table(c.buckets, 1);
        RandomInitialise(21802, 29373);
        auto draw = [&c] { return int(RandomUniform() * (c.limit + 1)); };
        for (int s = 10; s <= 44; s++)
            for (int p = 0; p < 4; p++) ASSERT_EQ(table.indexKeys[s][p], draw()) << s << "/" << p;
        for (int s = 10; s <= 44; s++)
            for (int p = 0; p < 4; p++) ASSERT_EQ(table.lockKeys[s][p], draw()) << s << "/" << p;
        const int blackIndex = draw();
        int whiteIndex = draw();
        while (whiteIndex == blackIndex) whiteIndex = draw();
        const int blackLock = draw();
        int whiteLock = draw();
        while (whiteLock == blackLock) whiteLock = draw();
        EXPECT_EQ(table.blackIndexKey, blackIndex) << c.buckets;
        EXPECT_EQ(table.whiteIndexKey, whiteIndex) << c.buckets;
        EXPECT_EQ(table.blackLockKey, blackLock) << c.buckets;
        EXPECT_EQ(table.whiteLockKey, whiteLock) << c.buckets;
    }
}

TEST(HashTable, SideToMoveChangesBothKeys) {
    TestBoard board;
    TMoveGenerator.InitBoard(board.data());
    int w1, w2, b1, b2;
    HashTable->GenerateKey(board.data(), WHITE, w1, w2);
    HashTable->GenerateKey(board.data(), BLACK, b1, b2);
    EXPECT_NE(w1, b1);
    EXPECT_NE(w2, b2);
    TestBoard empty;
    HashTable->GenerateKey(empty.data(), BLACK, b1, b2);
    EXPECT_EQ(b1, HashTable->blackIndexKey);
    EXPECT_EQ(b2, HashTable->blackLockKey);
}

TEST(HashTable, SameLockKeepsTheDeeperResultButBecomesFresh) {
    THashTable table(16, 1);
    THashEntry deep = Entry(7, 30, 5, 0, 3);
    table.Add(deep, 1);
    table.ReduceDepth();
    EXPECT_EQ(int(Slot(table, 1).fresh), 0);
    EXPECT_EQ(int(Slot(table, 1).depth), 26);

    THashEntry shallow = Entry(7, 10, 99, 1, 4);
    table.Add(shallow, 1);
    const THashEntry& s = Slot(table, 1);
    EXPECT_EQ(int(s.score), 5);
    EXPECT_EQ(int(s.bestMoveIndex), 3);
    EXPECT_EQ(int(s.depth), 26);
    EXPECT_EQ(int(s.fresh), 1);

    THashEntry same = Entry(7, 26, 42, 2, 1);
    table.Add(same, 1);
    EXPECT_EQ(int(Slot(table, 1).score), 42);
    EXPECT_EQ(int(Slot(table, 1).fresh), 1);
}

TEST(HashTable, FreshEntryOfAnotherPositionGivesWayOnlyToDepth) {
    THashTable table(16, 1);
    THashEntry first = Entry(7, 30, 1);
    table.Add(first, 3);
    EXPECT_EQ(int(first.fresh), 1);

    THashEntry shallower = Entry(8, 20, 2);
    table.Add(shallower, 3 + 16);  // same bucket
    EXPECT_EQ(int(Slot(table, 3).lock), 7);
    EXPECT_EQ(int(shallower.fresh), 0);

    THashEntry equal = Entry(8, 30, 3);
    table.Add(equal, 3);
    EXPECT_EQ(int(Slot(table, 3).lock), 8);
    EXPECT_EQ(int(Slot(table, 3).score), 3);

    THashEntry deeper = Entry(9, 31, 4);
    table.Add(deeper, 3);
    EXPECT_EQ(int(Slot(table, 3).lock), 9);
}

TEST(HashTable, AgeingMakesEverySlotStaleAndShallower) {
    THashTable table(4, 1);
    const int depths[] = {3, 25, 0, 4};
    for (int b = 0; b < 4; b++) {
        THashEntry e = Entry(100 + b, depths[b]);
        table.Add(e, b);
    }
    table.ReduceDepth();
    const int reduced[] = {0, 21, 0, 0};
    for (int b = 0; b < 4; b++) {
        EXPECT_EQ(int(Slot(table, b).depth), reduced[b]);
        EXPECT_EQ(int(Slot(table, b).fresh), 0);
        THashEntry e = Entry(200 + b, 0);  // any depth replaces a stale entry
        table.Add(e, b);
        EXPECT_EQ(int(Slot(table, b).lock), 200 + b);
        EXPECT_EQ(int(Slot(table, b).fresh), 1);
    }
}

TEST(HashTable, SeekFindsByLockAndOnlyFreshensTheSlot) {
    THashTable table(16, 1);
    THashEntry stored = Entry(55, 40, -123, 2, 6);
    table.Add(stored, 5);
    table.ReduceDepth();
    const THashEntry before = Slot(table, 5);

    THashEntry found = Entry(55, 0, 0, 0, 0);
    EXPECT_TRUE(table.Seek(found, 5));
    EXPECT_EQ(int(found.score), -123);
    EXPECT_EQ(int(found.bound), 2);
    EXPECT_EQ(int(found.bestMoveIndex), 6);
    EXPECT_EQ(int(found.depth), 36);
    EXPECT_EQ(int(found.fresh), 1);
    THashEntry expected = before;
    expected.fresh = 1;
    EXPECT_TRUE(Same(Slot(table, 5), expected));

    THashEntry missed = Entry(56, 11, 22, 1, 2);
    const THashEntry copy = missed;
    EXPECT_FALSE(table.Seek(missed, 5));
    EXPECT_TRUE(Same(missed, copy));
    EXPECT_TRUE(Same(Slot(table, 5), expected));
}

TEST(HashTable, FlushLeavesOnlyLockZero) {
    THashTable table(8, 1);
    for (int b = 0; b < 8; b++) {
        THashEntry e = Entry(1000 + b, 50, 77, 1, 5);
        table.Add(e, b);
    }
    table.Flush();
    for (int b = 0; b < 8; b++) {
        for (int lock : {1000 + b, -1, 1, 262144}) {
            THashEntry e = Entry(lock, 0);
            EXPECT_FALSE(table.Seek(e, b)) << lock;
        }
        const THashEntry& s = Slot(table, b);
        EXPECT_EQ(int(s.lock), 0);
        EXPECT_EQ(int(s.depth), 0);
        EXPECT_EQ(int(s.bestMoveIndex), 0);
        EXPECT_EQ(int(s.fresh), 0);
        EXPECT_EQ(int(s.score), 77);  // bound and score keep their bytes
        EXPECT_EQ(int(s.bound), 1);
        THashEntry zero = Entry(0, 0);
        EXPECT_TRUE(table.Seek(zero, b));
    }
}

TEST(HashTable, VictimsInWiderBuckets) {
    // Fresh slots: the shallowest, the first of equal depths.
    {
        THashTable table(2, 3);
        const int depths[] = {30, 20, 20};
        for (int i = 0; i < 3; i++) table.buckets[0][i] = Entry(10 + i, depths[i]);
        for (int i = 0; i < 3; i++) table.buckets[0][i].fresh = 1;
        THashEntry e = Entry(99, 20);
        table.Add(e, 0);
        EXPECT_EQ(int(table.buckets[0][1].lock), 99);
        EXPECT_EQ(int(table.buckets[0][2].lock), 12);
        EXPECT_EQ(int(table.buckets[0][0].lock), 10);
    }
    // Stale slots are taken first, the last of them.
    {
        THashTable table(2, 3);
        for (int i = 0; i < 3; i++) table.buckets[0][i] = Entry(10 + i, 5);
        table.buckets[0][0].fresh = 0;
        table.buckets[0][1].fresh = 1;
        table.buckets[0][2].fresh = 0;
        table.buckets[0][1].depth = 0;
        THashEntry e = Entry(99, 0);
        table.Add(e, 2);
        EXPECT_EQ(int(table.buckets[0][2].lock), 99);
        EXPECT_EQ(int(table.buckets[0][0].lock), 10);
        EXPECT_EQ(int(table.buckets[0][1].lock), 11);
    }
    // A matching lock stops the scan even when it keeps its data.
    {
        THashTable table(2, 3);
        for (int i = 0; i < 3; i++) table.buckets[0][i] = Entry(10 + i, 40);
        table.buckets[0][0].fresh = 0;
        THashEntry e = Entry(11, 10);
        table.Add(e, 0);
        EXPECT_EQ(int(table.buckets[0][0].lock), 10);
        EXPECT_EQ(int(table.buckets[0][1].depth), 40);
        EXPECT_EQ(int(table.buckets[0][1].fresh), 1);
        THashEntry find = Entry(12, 0);
        EXPECT_TRUE(table.Seek(find, 2));
    }
}

}  // namespace
