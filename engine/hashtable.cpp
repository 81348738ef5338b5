/*
 * Keeps search results in an array of 64-bit words that several searchers may read and write at
 * once. GenerateKey builds a position's two keys from scratch and UpdateKey carries them across a
 * move; Seek and Add then take key 1 as an argument and key 2 in the entry's lock. Pack and Unpack
 * translate between an entry and its word. ReduceDepth ages what is stored, so that Add can
 * replace old results while Seek still finds them.
 */
#include "engine/hashtable.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "core/move.h"
#include "engine/random.h"

namespace {

// A slot word: lock in bits 0-30, fresh in 31, 0 for empty or 1 + bound in 32-33, best move
// index in 34-39 (63 for none), depth in 40-48, score in 49-63 (two's complement).
const std::uint64_t LOCK_BITS = 0x7fffffffu;
const std::uint64_t FRESH_BIT = std::uint64_t(1) << 31;
const int STATE_SHIFT = 32;
const std::uint64_t STATE_BITS = std::uint64_t(3) << STATE_SHIFT;
const int MOVE_SHIFT = 34;
const int NO_MOVE = 63;
const int DEPTH_SHIFT = 40;
const int SCORE_SHIFT = 49;

int Clamp(int v, int low, int high) {
    return v < low ? low : v > high ? high : v;
}

// bound must be 0..2: 1 + bound then fits the two state bits and is never 0, the mark of an empty
// slot.
std::uint64_t Pack(const THashEntry& e) {
    const int move = e.bestMoveIndex < 0 || e.bestMoveIndex >= NO_MOVE ? NO_MOVE : e.bestMoveIndex;
    const int depth = Clamp(e.depth, 0, THashTable::MAX_DEPTH);
    const int score = Clamp(e.score, THashTable::MIN_SCORE, THashTable::MAX_SCORE);
    return (std::uint64_t(unsigned(e.lock)) & LOCK_BITS) | (e.fresh != 0 ? FRESH_BIT : 0) |
           (std::uint64_t(1 + (e.bound & 3)) << STATE_SHIFT) | (std::uint64_t(move) << MOVE_SHIFT) |
           (std::uint64_t(depth) << DEPTH_SHIFT) |
           (std::uint64_t(unsigned(score) & 0x7fffu) << SCORE_SHIFT);
}

// Test Empty first: a zero word would come out with bound 255 and best move 0, not as a missing
// entry.
THashEntry Unpack(std::uint64_t w) {
    THashEntry e;
    e.lock = int(w & LOCK_BITS);
    e.fresh = (w & FRESH_BIT) != 0 ? 1 : 0;
    e.bound = (unsigned char)(((w & STATE_BITS) >> STATE_SHIFT) - 1);
    const int move = int((w >> MOVE_SHIFT) & 63);
    e.bestMoveIndex = (signed char)(move == NO_MOVE ? -1 : move);
    e.depth = short((w >> DEPTH_SHIFT) & 511);
    const int score = int((w >> SCORE_SHIFT) & 0x7fff);
    // Restores the sign of the 15-bit score: -5 is stored as 32763, which is at least 0x4000, and
    // 32763 - 32768 gives -5 again.
    e.score = short(score >= 0x4000 ? score - 0x8000 : score);
    return e;
}

bool Empty(std::uint64_t w) {
    return (w & STATE_BITS) == 0;
}

int Depth(std::uint64_t w) {
    return int((w >> DEPTH_SHIFT) & 511);
}

// Every access to a slot is one atomic word; relaxed order is enough, as a word stands alone.
std::uint64_t Load(const std::uint64_t& slot) {
    return std::atomic_ref<const std::uint64_t>(slot).load(std::memory_order_relaxed);
}

void Put(std::uint64_t& slot, std::uint64_t w) {
    std::atomic_ref<std::uint64_t>(slot).store(w, std::memory_order_relaxed);
}

}  // namespace

THashTable::THashTable(int count, int size)
    : cells(nullptr),
      indexKeys{},
      lockKeys{},
      blackIndexKey(0),
      whiteIndexKey(0),
      blackLockKey(0),
      whiteLockKey(0),
      bucketSize(size < 0 ? 0 : size),
      // A bucket index is key 1 modulo the count, so there is always at least one bucket.
      bucketCount(count < 1             ? 1
                  : count > MAX_BUCKETS ? MAX_BUCKETS
                                        : count),
      mask(0) {
    // One bucket also leaves mask at 0; Bucket then takes the modulo, which gives index 0.
    if ((this->bucketCount & (this->bucketCount - 1)) == 0) mask = unsigned(this->bucketCount - 1);
    // Zeroed memory is all empty cells; the system hands it out untouched until used.
    cells = static_cast<std::uint64_t*>(
        std::calloc(size_t(this->bucketCount) * size_t(this->bucketSize) + 1, sizeof *cells));

    // p is the smallest power of two not below bucketCount, so the key numbers span at least the
    // bucket range; 100000 buckets give p = 131072.
    int p = 1;
    while (p < this->bucketCount) p *= 2;
    auto draw = [p] { return int(RandomUniform() * (p + 1)); };

    // The seeds are constants and the draws follow in a fixed order; moving or adding a draw
    // changes the key numbers after it.
    RandomInitialise(21802, 29373);
    for (int s = 10; s <= 44; s++)
        for (int c = 0; c < 4; c++) indexKeys[s][c] = draw();
    for (int s = 10; s <= 44; s++)
        for (int c = 0; c < 4; c++) lockKeys[s][c] = draw();
    blackIndexKey = RandomInt(0, p);
    // The two side keys must differ, or a position would have the same key whichever side is to
    // move.
    do whiteIndexKey = draw();
    while (whiteIndexKey == blackIndexKey);
    blackLockKey = RandomInt(0, p);
    do whiteLockKey = draw();
    while (whiteLockKey == blackLockKey);
}

THashTable::~THashTable() {
    std::free(cells);
}

THashTable* THashTable::Create(int bucketCount) {
    THashTable* table = new (std::nothrow) THashTable(bucketCount, 1);
    // The nothrow new covers only the object; a failed calloc shows as null cells and is checked
    // here. The destructor may still run, as free accepts null.
    if (table != nullptr && table->cells == nullptr) {
        delete table;
        table = nullptr;
    }
    return table;
}

THashTable* THashTable::CreateAtStartUp(int bucketCount) {
    THashTable* table = Create(bucketCount);
    if (table == nullptr) {
        std::fprintf(stderr, "out of memory: the transposition table of %d entries cannot be had\n",
                     bucketCount);
        std::exit(EXIT_FAILURE);
    }
    return table;
}

// 3 MiB hold 393216 words of 8 bytes, so the result is 262144. Requests below 1 count as 1.
int THashTable::BucketsForMegabytes(int megabytes) {
    const long long bytes = (long long)(megabytes < 1 ? 1 : megabytes) << 20;
    long long count = 1;
    while (count * 2 * (long long)sizeof(std::uint64_t) <= bytes && count * 2 <= MAX_BUCKETS)
        count *= 2;
    return int(count);
}

void THashTable::GenerateKey(int* board, TPlayer side, int& key1, int& key2) {
    int k1 = 0;
    int k2 = 0;
    for (int s = 10; s <= 44; s++) {
        // Codes from 4 up are not pieces and add nothing to the keys.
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

// XOR undoes itself, so the same numbers take a piece off and put it on. The path ends with 0, its
// last square is the landing square, and a captured piece's square must occur once: a second XOR
// would put the piece back into the keys.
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
    // The piece may change on landing, so its new code goes into the keys.
    p = PieceAfterMove(p, t);
    k1 ^= indexKeys[t][p] ^ blackIndexKey ^ whiteIndexKey;
    k2 ^= lockKeys[t][p] ^ blackLockKey ^ whiteLockKey;
    key1 = k1;
    key2 = k2;
}

// On a miss entry is left as it was.
bool THashTable::Seek(THashEntry& entry, int key1) {
    if (entry.lock < 0) return false;  // no stored lock is negative
    std::uint64_t* slot = Bucket(key1);
    const std::uint64_t lock = std::uint64_t(unsigned(entry.lock));
    for (int i = 0; i < bucketSize; i++) {
        std::uint64_t w = Load(slot[i]);
        if (Empty(w) || (w & LOCK_BITS) != lock) continue;
        if ((w & FRESH_BIT) == 0) {
            // Only if nobody replaced the slot meanwhile; a newer entry is fresh already. The
            // answer is the word read, whatever the slot holds now.
            std::uint64_t expected = w;
            std::atomic_ref<std::uint64_t>(slot[i]).compare_exchange_strong(
                expected, w | FRESH_BIT, std::memory_order_relaxed);
        }
        entry = Unpack(w | FRESH_BIT);
        return true;
    }
    return false;
}

// A result for the same position replaces one of equal or smaller depth; a deeper one stays and is
// only marked fresh. Otherwise the victim is a stale or empty slot, or failing that the shallowest
// fresh one.
void THashTable::Add(THashEntry& entry, int key1) {
    if (entry.lock < 0) return;
    std::uint64_t* slot = Bucket(key1);
    const std::uint64_t lock = std::uint64_t(unsigned(entry.lock));
    std::uint64_t* victim = nullptr;
    int victimDepth = 32767;
    for (int i = 0; i < bucketSize; i++) {
        const std::uint64_t w = Load(slot[i]);
        if (!Empty(w) && (w & LOCK_BITS) == lock) {
            if (entry.depth >= Depth(w)) {
                THashEntry stored = entry;
                stored.fresh = 1;
                Put(slot[i], Pack(stored));
            } else {
                Put(slot[i], w | FRESH_BIT);
            }
            return;
        }
        // An empty slot is taken like a stale one.
        if (Empty(w) || (w & FRESH_BIT) == 0) {
            victim = &slot[i];
            victimDepth = 0;
        } else if (Depth(w) < victimDepth) {
            victim = &slot[i];
            victimDepth = Depth(w);
        }
    }
    // A fresh victim of depth 90 turns away a new entry of depth 70 but yields to one of 90. Stale
    // and empty slots count as depth 0, whatever depth they hold.
    if (victim == nullptr || victimDepth > entry.depth) return;
    entry.fresh = 1;
    Put(*victim, Pack(entry));
}

void THashTable::Flush() {
    const size_t n = size_t(bucketCount) * size_t(bucketSize);
    for (size_t i = 0; i < n; i++) Put(cells[i], 0);
}

// Lock, bound, move and score survive, so an aged entry still helps move ordering: depth 90
// becomes 86, too shallow to answer a probe for 90. GetComputerMoveHash calls this before
// Pool->Start, as a result stored between the load and the put would be overwritten.
void THashTable::ReduceDepth() {
    const size_t n = size_t(bucketCount) * size_t(bucketSize);
    for (size_t i = 0; i < n; i++) {
        const std::uint64_t w = Load(cells[i]);
        if (Empty(w)) continue;
        const int depth = Depth(w) < 4 ? 0 : Depth(w) - 4;
        const std::uint64_t aged = (w & ~(FRESH_BIT | (std::uint64_t(511) << DEPTH_SHIFT))) |
                                   (std::uint64_t(depth) << DEPTH_SHIFT);
        if (aged != w) Put(cells[i], aged);
    }
}

bool THashTable::SlotEmpty(int bucket, int i) const {
    return Empty(Load(cells[size_t(bucket) * size_t(bucketSize) + size_t(i)]));
}

THashEntry THashTable::ReadSlot(int bucket, int i) const {
    return Unpack(Load(cells[size_t(bucket) * size_t(bucketSize) + size_t(i)]));
}

// Bypasses Add's replacement rules and does not check bucket or i.
void THashTable::WriteSlot(int bucket, int i, const THashEntry& entry) {
    Put(cells[size_t(bucket) * size_t(bucketSize) + size_t(i)], Pack(entry));
}
