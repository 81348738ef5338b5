/*
 * Pins down the exact behaviour of a hash table of search results: how its key numbers are drawn,
 * how one slot is packed, and how entries are stored, found, aged and replaced. A key picks the
 * bucket by modulo, and the lock tells apart positions that share it. An entry becomes fresh when
 * it is added or found and stale when ReduceDepth ages the table, and this flag steers
 * replacement. Tests look at slots through ReadSlot because Seek would freshen the slot it finds.
 * Tests that name the global HashTable need it to exist already; the others build their own small
 * tables.
 */
#include "engine/hashtable.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>

#include "engine/random.h"
#include "tests/engine/engine_support.h"

namespace {

// The parameters are not in the order of the struct's fields. Freshness starts at 0, so a 1 seen
// later was set by the table.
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
THashEntry Slot(const THashTable& table, int key1, int i = 0) {
    // Same reduction as the table's own: keys 3 and 19 both reach bucket 3 of 16. The unsigned
    // casts keep the remainder from going negative.
    return table.ReadSlot(int(unsigned(key1) % unsigned(table.bucketCount)), i);
}

bool Same(const THashEntry& a, const THashEntry& b) {
    return a.bound == b.bound && a.lock == b.lock && a.score == b.score &&
           a.bestMoveIndex == b.bestMoveIndex && a.depth == b.depth && a.fresh == b.fresh;
}

TEST(HashTable, NewTableIsEmptyAndItsKeysAreInRange) {
    // The limit is the bucket count rounded up to a power of two, and a drawn key may equal it: 5
    // buckets give keys from 0 to 8. A count of 0 still yields a table with at least one bucket.
    struct Case {
        int buckets;
        int limit;
    } cases[] = {{HASH_BUCKETS, 262144}, {5, 8}, {1, 1}, {0, 1}};
    for (Case c : cases) {
        THashTable table(c.buckets, 1);
        EXPECT_GE(table.bucketCount, 1);
        for (int b = 0; b < table.bucketCount; b++) ASSERT_TRUE(table.SlotEmpty(b, 0)) << b;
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
        // With a limit of 1 the only possible numbers are 0 and 1, so equal draws are likely here
        // and must be redrawn. Equal side numbers would make the key blind to the side to move.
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
        // Must come after the table is built, since the constructor draws from this same generator
        // and would use up the replayed sequence.
        RandomInitialise(21802, 29373);
        // The factor is limit + 1 so that the limit itself can come up. For the large table the
        // first uniform value, about 0.58736, gives 153974; multiplying by 262144 would give
        // 153973.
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
    // One ageing step takes 4 off the depth, 30 to 26, and clears the fresh flag. The later adds
    // are therefore compared with 26, not 30.
    table.ReduceDepth();
    EXPECT_EQ(int(Slot(table, 1).fresh), 0);
    EXPECT_EQ(int(Slot(table, 1).depth), 26);

    THashEntry shallow = Entry(7, 10, 99, 1, 4);
    table.Add(shallow, 1);
    const THashEntry s = Slot(table, 1);
    EXPECT_EQ(int(s.score), 5);
    EXPECT_EQ(int(s.bestMoveIndex), 3);
    EXPECT_EQ(int(s.depth), 26);
    EXPECT_EQ(int(s.fresh), 1);

    // Equal depth is enough to overwrite an entry with the same lock; only a strictly shallower
    // result is turned away.
    THashEntry same = Entry(7, 26, 42, 2, 1);
    table.Add(same, 1);
    EXPECT_EQ(int(Slot(table, 1).score), 42);
    EXPECT_EQ(int(Slot(table, 1).fresh), 1);
}

TEST(HashTable, FreshEntryOfAnotherPositionGivesWayOnlyToDepth) {
    THashTable table(16, 1);
    THashEntry first = Entry(7, 30, 1);
    table.Add(first, 3);
    // Add takes the entry by reference and marks the caller's copy fresh when it stores it. The
    // rejected entry below keeps its 0.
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
    // Covers both sides of the floor at zero: 25 drops to 21, while 3, 0 and 4 all end at 0 and
    // none goes negative.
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
    // Taken after ageing, so the slot is stale here and the fresh flag is the only field that a
    // successful Seek may change.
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
    // A miss must leave the caller's entry untouched as well as the slot, so both are compared in
    // full.
    const THashEntry copy = missed;
    EXPECT_FALSE(table.Seek(missed, 5));
    EXPECT_TRUE(Same(missed, copy));
    EXPECT_TRUE(Same(Slot(table, 5), expected));
}

// An emptied or new slot answers no lock, 0 included (a real key), and takes any entry.
TEST(HashTable, EmptySlotsAnswerNoLock) {
    THashTable table(8, 1);
    for (int b = 0; b < 4; b++) {
        THashEntry e = Entry(1000 + b, 50, 77, 1, 5);
        table.Add(e, b);
    }
    THashEntry zeroLock = Entry(0, 30, 9, 0, 2);
    table.Add(zeroLock, 7);
    table.Flush();
    for (int b = 0; b < 8; b++) {
        EXPECT_TRUE(table.SlotEmpty(b, 0)) << b;
        // Tries the locks that the first four buckets held before the flush, the 0 that bucket 7
        // held, and edge values such as -1 and the largest key number of the default table.
        for (int lock : {1000 + b, 0, -1, 1, 262144}) {
            THashEntry e = Entry(lock, 0);
            EXPECT_FALSE(table.Seek(e, b)) << b << " " << lock;
        }
    }
    THashTable fresh(8, 1);
    THashEntry zero = Entry(0, 0);
    EXPECT_FALSE(fresh.Seek(zero, 0));
    // Lock 0 at depth 0 is a legitimate entry, so a slot holding it must still differ from an
    // empty one.
    THashEntry shallow = Entry(0, 0, -3);
    fresh.Add(shallow, 0);
    THashEntry found = Entry(0, 0);
    ASSERT_TRUE(fresh.Seek(found, 0));
    EXPECT_EQ(int(found.score), -3);
}

// A slot keeps every field whole over the ranges the search uses, and clamps beyond them.
TEST(HashTable, SlotWordKeepsEveryField) {
    // Depth is held to 0..511 and score to -16384..16383, so 700 becomes 511 and 20000 becomes
    // 16383. The best move index is not pulled to the nearest limit: 100 comes back as -1, not 62.
    struct Case {
        THashEntry in;
        THashEntry out;
    } cases[] = {
        {Entry(0x7fffffff, 511, 16383, 2, 62), Entry(0x7fffffff, 511, 16383, 2, 62)},
        {Entry(1, 0, -16384, 1, 0), Entry(1, 0, -16384, 1, 0)},
        {Entry(262143, 474, -10049, 0, 35), Entry(262143, 474, -10049, 0, 35)},
        {Entry(5, 700, 20000, 0, -1), Entry(5, 511, 16383, 0, -1)},
        {Entry(5, -4, -20000, 2, 100), Entry(5, 0, -16384, 2, -1)},
    };
    THashTable table(2, 1);
    for (const Case& c : cases) {
        for (int fresh : {0, 1}) {
            THashEntry in = c.in, out = c.out;
            in.fresh = out.fresh = (unsigned char)fresh;
            table.WriteSlot(1, 0, in);
            EXPECT_FALSE(table.SlotEmpty(1, 0));
            EXPECT_TRUE(Same(table.ReadSlot(1, 0), out)) << c.in.lock << " " << c.in.depth;
        }
    }
}

TEST(HashTable, MegabytesGiveThePowerOfTwoBucketsThatFit) {
    // The cases work out at 8 bytes per bucket: 1 MiB / 8 = 131072. 3 MiB would hold 393216
    // buckets and is rounded down to 262144. Counts stop at 2^30, the largest power of two that an
    // int can hold.
    const struct {
        int megabytes;
        int buckets;
    } cases[] = {{1, 131072},   {2, HASH_BUCKETS}, {3, HASH_BUCKETS},
                 {64, 1 << 23}, {8192, 1 << 30},   {65536, 1 << 30}};
    for (auto c : cases)
        EXPECT_EQ(THashTable::BucketsForMegabytes(c.megabytes), c.buckets) << c.megabytes;
    THashTable* table = THashTable::Create(THashTable::BucketsForMegabytes(1));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->bucketCount, 131072);
    delete table;
}

// Asks for the largest table (8 GiB) with half of that address space allowed.
void StartWithTooLittleMemory() {
    rlimit limit;
    // The cast comes before the shift because 4 << 30 overflows an int. The limit covers the whole
    // process, so this function belongs only in the child of a death test.
    limit.rlim_cur = limit.rlim_max = rlim_t(4) << 30;
    setrlimit(RLIMIT_AS, &limit);
    THashTable::CreateAtStartUp(THashTable::MAX_BUCKETS);
}

// The table a program starts with goes through the same memory check: without its memory the
// program ends at once with a message, not at its first search.
TEST(HashTableDeathTest, AStartUpTableWithoutItsMemoryEndsTheProgramWithAMessage) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit leaves";
#endif
    // In this style the child process runs the test binary afresh instead of continuing from a
    // plain fork, and the address space limit stays out of the parent, which goes on to build a
    // normal table.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(StartWithTooLittleMemory(), testing::ExitedWithCode(EXIT_FAILURE), "out of memory");
    THashTable* table = THashTable::CreateAtStartUp(HASH_BUCKETS);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->bucketCount, HASH_BUCKETS);
    EXPECT_EQ(table->bucketSize, 1);
    delete table;
}

TEST(HashTable, VictimsInWiderBuckets) {
    // Fresh slots: the shallowest, the first of equal depths.
    {
        THashTable table(2, 3);
        // Slots 1 and 2 tie as shallowest at 20, and the new entry also has depth 20, which is
        // enough to take slot 1.
        const int depths[] = {30, 20, 20};
        for (int i = 0; i < 3; i++) {
            THashEntry e = Entry(10 + i, depths[i]);
            e.fresh = 1;
            table.WriteSlot(0, i, e);
        }
        THashEntry e = Entry(99, 20);
        table.Add(e, 0);
        EXPECT_EQ(int(table.ReadSlot(0, 1).lock), 99);
        EXPECT_EQ(int(table.ReadSlot(0, 2).lock), 12);
        EXPECT_EQ(int(table.ReadSlot(0, 0).lock), 10);
    }
    // Stale slots are taken first, the last of them.
    {
        THashTable table(2, 3);
        for (int i = 0; i < 3; i++) {
            // Slot 1 is the shallowest but fresh, so it is spared. Slots 0 and 2 are stale, and
            // the new entry takes slot 2 although its depth 0 is below the 5 stored there.
            THashEntry e = Entry(10 + i, i == 1 ? 0 : 5);
            e.fresh = i == 1 ? 1 : 0;
            table.WriteSlot(0, i, e);
        }
        THashEntry e = Entry(99, 0);
        table.Add(e, 2);
        EXPECT_EQ(int(table.ReadSlot(0, 2).lock), 99);
        EXPECT_EQ(int(table.ReadSlot(0, 0).lock), 10);
        EXPECT_EQ(int(table.ReadSlot(0, 1).lock), 11);
    }
    // A matching lock stops the scan even when it keeps its data.
    {
        THashTable table(2, 3);
        for (int i = 0; i < 3; i++) {
            THashEntry e = Entry(10 + i, 40);
            // Slot 0 is stale and would be the natural victim, but lock 11 already sits in slot 1.
            // Writing to slot 0 would leave two entries for one lock.
            e.fresh = i == 0 ? 0 : 1;
            table.WriteSlot(0, i, e);
        }
        THashEntry e = Entry(11, 10);
        table.Add(e, 0);
        EXPECT_EQ(int(table.ReadSlot(0, 0).lock), 10);
        EXPECT_EQ(int(table.ReadSlot(0, 1).depth), 40);
        EXPECT_EQ(int(table.ReadSlot(0, 1).fresh), 1);
        // Key 2 falls in bucket 0 of 2, and lock 12 is in its last slot, so Seek has to look past
        // the first two.
        THashEntry find = Entry(12, 0);
        EXPECT_TRUE(table.Seek(find, 2));
    }
}

}  // namespace
