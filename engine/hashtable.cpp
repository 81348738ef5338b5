#include "hashtable.h"

#include "move.h"
#include "random.h"

THashTable::THashTable(int bucketCount, int bucketSize)
    : buckets(nullptr),
      indexKeys{},
      lockKeys{},
      blackIndexKey(0),
      whiteIndexKey(0),
      blackLockKey(0),
      whiteLockKey(0),
      bucketSize(bucketSize < 0 ? 0 : bucketSize),
      // A bucket index is key 1 modulo the count, so there is always at least one bucket.
      bucketCount(bucketCount < 1 ? 1 : bucketCount) {
    // The buckets share one block of entries, each bucket a run of bucketSize slots.
    THashEntry* block = new THashEntry[size_t(this->bucketCount) * size_t(this->bucketSize) + 1];
    buckets = new THashEntry*[this->bucketCount];
    for (int b = 0; b < this->bucketCount; b++) {
        buckets[b] = block + size_t(b) * size_t(this->bucketSize);
        for (int i = 0; i < this->bucketSize; i++) {
            THashEntry& e = buckets[b][i];
            e.bound = 0;
            e.lock = -1;
            e.score = 0;
            e.bestMoveIndex = 0;
            e.depth = 0;
            e.fresh = 0;
        }
    }

    int p = 1;
    while (p < bucketCount) p *= 2;
    auto draw = [p] { return int(RandomUniform() * (p + 1)); };

    RandomInitialise(21802, 29373);
    for (int s = 10; s <= 44; s++)
        for (int c = 0; c < 4; c++) indexKeys[s][c] = draw();
    for (int s = 10; s <= 44; s++)
        for (int c = 0; c < 4; c++) lockKeys[s][c] = draw();
    blackIndexKey = RandomInt(0, p);
    do whiteIndexKey = draw();
    while (whiteIndexKey == blackIndexKey);
    blackLockKey = RandomInt(0, p);
    do whiteLockKey = draw();
    while (whiteLockKey == blackLockKey);
}

THashTable::~THashTable() {
    delete[] buckets[0];
    delete[] buckets;
}

void THashTable::GenerateKey(int* board, TPlayer side, int& key1, int& key2) {
    int k1 = 0;
    int k2 = 0;
    for (int s = 10; s <= 44; s++) {
        const int c = board[s];
        if (c < 4) {
            k1 ^= indexKeys[s][c];
            k2 ^= lockKeys[s][c];
        }
    }
    k1 ^= side == BLACK ? blackIndexKey : whiteIndexKey;
    k2 ^= side == BLACK ? blackLockKey : whiteLockKey;
    key1 = k1;
    key2 = k2;
}

void THashTable::UpdateKey(int* board, int* move, int& key1, int& key2) {
    const int f = move[0];
    int p = board[f];
    int k1 = key1 ^ indexKeys[f][p];
    int k2 = key2 ^ lockKeys[f][p];
    int i = 1;
    for (; move[i] != 0; i++) {
        const int s = move[i];
        const int c = board[s];
        // Captured pieces; a king's path may cross its own start square, already taken off.
        if (c < 4 && s != f) {
            k1 ^= indexKeys[s][c];
            k2 ^= lockKeys[s][c];
        }
    }
    const int t = move[i - 1];
    p = PieceAfterMove(p, t);
    k1 ^= indexKeys[t][p] ^ blackIndexKey ^ whiteIndexKey;
    k2 ^= lockKeys[t][p] ^ blackLockKey ^ whiteLockKey;
    key1 = k1;
    key2 = k2;
}

bool THashTable::Seek(THashEntry& entry, int key1) {
    THashEntry* slot = buckets[unsigned(key1) % unsigned(bucketCount)];
    for (int i = 0; i < bucketSize; i++) {
        if (slot[i].lock == entry.lock) {
            slot[i].fresh = 1;
            entry = slot[i];
            return true;
        }
    }
    return false;
}

void THashTable::Add(THashEntry& entry, int key1) {
    THashEntry* slot = buckets[unsigned(key1) % unsigned(bucketCount)];
    THashEntry* victim = nullptr;
    int victimDepth = 32767;
    for (int i = 0; i < bucketSize; i++) {
        THashEntry& s = slot[i];
        if (s.lock == entry.lock) {
            if (entry.depth >= s.depth) s = entry;
            s.fresh = 1;
            return;
        }
        if (s.fresh == 0) {
            victim = &s;
            victimDepth = 0;
        } else if (s.depth < victimDepth) {
            victim = &s;
            victimDepth = s.depth;
        }
    }
    if (victim == nullptr || victimDepth > entry.depth) return;
    entry.fresh = 1;
    *victim = entry;
}

void THashTable::Flush() {
    for (int b = 0; b < bucketCount; b++)
        for (int i = 0; i < bucketSize; i++) {
            THashEntry& e = buckets[b][i];
            e.lock = 0;
            e.bestMoveIndex = 0;
            e.depth = 0;
            e.fresh = 0;
        }
}

void THashTable::ReduceDepth() {
    for (int b = 0; b < bucketCount; b++)
        for (int i = 0; i < bucketSize; i++) {
            THashEntry& e = buckets[b][i];
            e.fresh = 0;
            e.depth = short(e.depth < 4 ? 0 : e.depth - 4);
        }
}
