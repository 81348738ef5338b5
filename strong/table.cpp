/*
 * Keeps search results in a fixed array of four-entry buckets, each result packed into one 64-bit
 * word beside a check word. Store and Probe go to the bucket the key selects and touch its entries
 * only through relaxed atomics, so threads may call them together. Resize and Clear replace or
 * wipe the whole array with no such protection and must run while no thread is using the table.
 * The generation, advanced by NewSearch, lets Store prefer old entries as victims and Permille
 * count the current ones.
 */
#include "strong/table.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace strong {

namespace {

// Data word: score 0..15, eval 16..31, depth + 1 32..39, move index 40..47, bound 48..49,
// generation 50..55.
uint64_t Pack(int score, int eval, int depth, int moveIndex, Bound bound, uint8_t generation) {
    // Each signed value is cut to its own width before widening. A score of -5 becomes 0xFFFB;
    // widened directly, its sign bits would fill every field above. Depth is stored plus one, so
    // -1 fits as 0 and 254 is the largest that fits.
    return uint64_t(uint16_t(int16_t(score))) | uint64_t(uint16_t(int16_t(eval))) << 16 |
           uint64_t(uint8_t(depth + 1)) << 32 | uint64_t(uint8_t(moveIndex)) << 40 |
           uint64_t(bound) << 48 | uint64_t(generation) << 50;
}

int ScoreOf(uint64_t data) {
    // Going through int16_t restores the sign: 0xFFFB reads back as -5.
    return int16_t(uint16_t(data));
}
int EvalOf(uint64_t data) {
    return int16_t(uint16_t(data >> 16));
}
int DepthOf(uint64_t data) {
    return int(uint8_t(data >> 32)) - 1;
}
int MoveOf(uint64_t data) {
    return int(uint8_t(data >> 40));
}
Bound BoundOf(uint64_t data) {
    return Bound((data >> 48) & 3);
}
uint8_t GenerationOf(uint64_t data) {
    return uint8_t((data >> 50) & 63);
}

// A table larger than a huge page is laid on huge pages where the system gives them: a probe
// is one cache miss, and on small pages most probes also miss the address cache.
constexpr size_t kHugePage = size_t(2) << 20;

}  // namespace

TranspositionTable::Bucket* TranspositionTable::Allocate(size_t count) {
    const size_t bytes = count * sizeof(Bucket);
    // Below 2 MB, that is under 32768 buckets of 64 bytes, ordinary new serves. Free repeats this
    // test to choose the matching release, so it must be given the same count.
    if (bytes < kHugePage) return new (std::nothrow) Bucket[count];
    // Rounded up to whole huge pages, as aligned_alloc may require a multiple of the alignment: 3
    // MB becomes 4 MB.
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* memory = std::aligned_alloc(kHugePage, rounded);
    if (memory == nullptr) return nullptr;
#if defined(MADV_HUGEPAGE)
    // Only a hint; the result is ignored because the table works on small pages too.
    madvise(memory, rounded, MADV_HUGEPAGE);
#endif
    Bucket* buckets = static_cast<Bucket*>(memory);
    // Begins the lifetime of each bucket in the raw memory; Resize then zeroes the entries through
    // Clear.
    for (size_t b = 0; b < count; b++) new (&buckets[b]) Bucket;
    return buckets;
}

void TranspositionTable::Free(Bucket* buckets, size_t count) {
    if (count * sizeof(Bucket) < kHugePage)
        delete[] buckets;
    else
        std::free(buckets);
}

TranspositionTable::~TranspositionTable() {
    Free(buckets, bucketCount);
}

bool TranspositionTable::Resize(size_t megabytes) {
    // Past a terabyte the request is taken for a mistake, not tried.
    if (megabytes > kMaxMegabytes) return false;
    // The size limit keeps this product at 2^40 or less, so it cannot overflow. 64 MB gives
    // 1048576 buckets.
    size_t count = megabytes * 1024 * 1024 / sizeof(Bucket);
    if (count == 0) count = 1;
    Bucket* fresh = Allocate(count);
    if (fresh == nullptr) return false;
    // Freed only once the new table exists, so a failure leaves the old one intact, at the price
    // of holding both for a moment. The first call passes null and 0, which ends in a harmless
    // delete[].
    Free(buckets, bucketCount);
    buckets = fresh;
    bucketCount = count;
    Clear();
    return true;
}

void TranspositionTable::Clear() {
    for (size_t b = 0; b < bucketCount; b++) {
        for (Entry& e : buckets[b].entries) {
            // Zero data decodes as kBoundNone, which Probe skips and Store fills first.
            e.check.store(0, std::memory_order_relaxed);
            e.data.store(0, std::memory_order_relaxed);
        }
    }
    generation = 0;
}

bool TranspositionTable::Probe(uint64_t key, TableHit& hit) const {
    const Bucket* bucket = BucketOf(key);
    for (const Entry& e : bucket->entries) {
        // Loaded once, so the word that passes the key test is the one decoded, even if another
        // thread overwrites the entry meanwhile.
        const uint64_t data = e.data.load(std::memory_order_relaxed);
        if ((e.check.load(std::memory_order_relaxed) ^ data) != key) continue;
        // A zeroed entry would match a key of 0; the bound tells it from a real one.
        if (BoundOf(data) == kBoundNone) continue;
        hit.score = ScoreOf(data);
        hit.eval = EvalOf(data);
        hit.depth = DepthOf(data);
        hit.moveIndex = MoveOf(data);
        hit.bound = BoundOf(data);
        return true;
    }
    return false;
}

void TranspositionTable::Store(uint64_t key, int score, int eval, int depth, int moveIndex,
                               Bound bound) {
    Bucket* bucket = BucketOf(key);
    Entry* target = nullptr;
    int worst = 1 << 30;
    for (Entry& e : bucket->entries) {
        const uint64_t data = e.data.load(std::memory_order_relaxed);
        if ((e.check.load(std::memory_order_relaxed) ^ data) == key) {
            // The same position: a shallower result of an earlier pass keeps its deeper one
            // only within this search, and a result without a move keeps the move.
            if (moveIndex == kNoMoveIndex) moveIndex = MoveOf(data);
            // For a new depth of 6, a stored depth of 9 from this search stays and one of 8 is
            // overwritten. An exact result is written regardless.
            if (bound != kBoundExact && GenerationOf(data) == generation &&
                DepthOf(data) > depth + 2 && BoundOf(data) != kBoundNone)
                return;
            target = &e;
            break;
        }
        // Older searches' entries go first, then the shallowest.
        const int age = (generation - GenerationOf(data)) & kGenerationMask;
        // Each search of age costs eight plies: depth 20 from two searches ago scores 4 and is
        // replaced before a current depth 5. Empty entries rank below any filled one, whose lowest
        // value is -1 - 8 * 63 = -505.
        const int value = BoundOf(data) == kBoundNone ? -(1 << 20) : DepthOf(data) - 8 * age;
        if (value < worst) {
            worst = value;
            target = &e;
        }
    }
    // At 255 the stored depth + 1 would wrap to 0 and read back as -1.
    if (depth > 254) depth = 254;
    const uint64_t data = Pack(score, eval, depth, moveIndex, bound, generation);
    target->data.store(data, std::memory_order_relaxed);
    target->check.store(key ^ data, std::memory_order_relaxed);
}

int TranspositionTable::Permille() const {
    // 250 buckets hold 1000 entries, so in a table at least that large the count is already the
    // permille. A table with no buckets yet reports 0.
    const size_t sample = bucketCount < 250 ? bucketCount : 250;
    int used = 0;
    for (size_t b = 0; b < sample; b++)
        for (const Entry& e : buckets[b].entries) {
            const uint64_t data = e.data.load(std::memory_order_relaxed);
            used += BoundOf(data) != kBoundNone && GenerationOf(data) == generation;
        }
    return sample == 0 ? 0 : int(used * 1000 / (sample * kWays));
}

}  // namespace strong
