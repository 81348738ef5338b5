#pragma once

#include <cstddef>
#include <cstdint>

#include "core/board.h"

// What a stored score is: exact, at least (after a cut-off) or at most (no move raised alpha).
enum TBound : unsigned char { BOUND_EXACT = 0, BOUND_LOWER = 1, BOUND_UPPER = 2 };

// One stored search result, packed to 11 bytes.
#pragma pack(push, 1)
struct THashEntry {
    unsigned char bound;        // a TBound
    int lock;                   // key 2 of the position
    short score;                // mate scores relative to the storing node
    signed char bestMoveIndex;  // generation index of the best move
    short depth;                // remaining depth, 10 per ply
    unsigned char fresh;        // 1 when stored or found since the last ageing
};
#pragma pack(pop)

static_assert(sizeof(THashEntry) == 11);
static_assert(offsetof(THashEntry, bound) == 0);
static_assert(offsetof(THashEntry, lock) == 1);
static_assert(offsetof(THashEntry, score) == 5);
static_assert(offsetof(THashEntry, bestMoveIndex) == 7);
static_assert(offsetof(THashEntry, depth) == 8);
static_assert(offsetof(THashEntry, fresh) == 10);

// Transposition table with two Zobrist keys: key 1 picks the bucket, key 2 locks the entry.
//
// Each slot is one 64-bit word read and written whole (atomically), so searchers on several
// threads can share the table and a reader never sees a slot made of two writes. The word
// holds every field of an entry and whether the slot is empty: an empty slot answers no probe,
// whatever the lock asked for.
class THashTable {
  public:
    // Seeds the random generator and draws every key number; every slot starts empty.
    // bucketCount is taken within 1..MAX_BUCKETS.
    THashTable(int bucketCount, int bucketSize);
    ~THashTable();
    THashTable(const THashTable&) = delete;
    THashTable& operator=(const THashTable&) = delete;

    // A table of bucketCount one-entry buckets, or nullptr when its memory cannot be had.
    static THashTable* Create(int bucketCount);
    // The same for the table a program starts with: there is no smaller one to fall back on
    // and no one to ask yet, so without its memory the program ends with a message.
    static THashTable* CreateAtStartUp(int bucketCount);
    // The largest power-of-two count of one-entry buckets that fits in megabytes MiB.
    static int BucketsForMegabytes(int megabytes);

    void GenerateKey(int* board, TPlayer side, int& key1, int& key2);
    // The keys after move, with the other side to move; call before the move is made.
    void UpdateKey(int* board, int* move, int& key1, int& key2);
    // entry.lock must hold key 2; on a hit the slot is marked fresh and copied into entry.
    bool Seek(THashEntry& entry, int key1);
    void Add(THashEntry& entry, int key1);
    // Empties every slot.
    void Flush();
    // Marks every entry stale and makes it 4 units shallower (not below 0).
    void ReduceDepth();

    // Slot i of a bucket, for tests and tools: empty, or the entry it holds.
    bool SlotEmpty(int bucket, int i) const;
    THashEntry ReadSlot(int bucket, int i) const;
    void WriteSlot(int bucket, int i, const THashEntry& entry);

    // The ranges a slot word keeps; values outside them are clamped when stored.
    static const int MAX_LOCK = 0x7fffffff;
    static const int MAX_DEPTH = 511;
    static const int MIN_SCORE = -16384, MAX_SCORE = 16383;
    static const int MAX_BUCKETS = 1 << 30;  // key numbers stay non-negative ints

    std::uint64_t* cells;  // the slot words, bucketCount runs of bucketSize
    int indexKeys[45][4];
    int lockKeys[45][4];
    int blackIndexKey, whiteIndexKey;
    int blackLockKey, whiteLockKey;
    int bucketSize;
    int bucketCount;

  private:
    std::uint64_t* Bucket(int key1) const {
        const unsigned k = unsigned(key1);
        return cells +
               size_t(mask != 0 ? k & mask : k % unsigned(bucketCount)) * size_t(bucketSize);
    }
    unsigned mask;  // bucketCount - 1 when it is a power of two above 1, else 0
};

// The program's one table, 262144 buckets of one entry.
extern THashTable* HashTable;
const int HASH_BUCKETS = 262144;
