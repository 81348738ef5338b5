#pragma once

#include <cstddef>

#include "board.h"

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
class THashTable {
  public:
    // Seeds the random generator and draws every key number; entries start empty.
    THashTable(int bucketCount, int bucketSize);
    ~THashTable();
    THashTable(const THashTable&) = delete;
    THashTable& operator=(const THashTable&) = delete;

    void GenerateKey(int* board, TPlayer side, int& key1, int& key2);
    // The keys after move, with the other side to move; call before the move is made.
    void UpdateKey(int* board, int* move, int& key1, int& key2);
    // entry.lock must hold key 2; on a hit the slot is marked fresh and copied into entry.
    bool Seek(THashEntry& entry, int key1);
    void Add(THashEntry& entry, int key1);
    void Flush();
    // Marks every entry stale and makes it 4 units shallower (not below 0).
    void ReduceDepth();

    THashEntry** buckets;
    int indexKeys[45][4];
    int lockKeys[45][4];
    int blackIndexKey, whiteIndexKey;
    int blackLockKey, whiteLockKey;
    int bucketSize;
    int bucketCount;
};

// The program's one table, 262144 buckets of one entry.
extern THashTable* HashTable;
const int HASH_BUCKETS = 262144;
