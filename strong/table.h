#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// The transposition table shared by every search thread: buckets of four entries, one cache
// line each. An entry is two 64-bit words, the data and the key XORed with it, each written
// whole; a reader that finds the pair torn by another thread's write sees a different key and
// takes it as a miss, so no lock is needed.

namespace strong {

enum Bound : uint8_t { kBoundNone = 0, kBoundUpper = 1, kBoundLower = 2, kBoundExact = 3 };

// No move stored: the move is kept as its index in the generator's list of the position.
constexpr int kNoMoveIndex = 255;

struct TableHit {
    int score;
    int eval;  // static evaluation, kNoEval when none was stored
    int depth;
    int moveIndex;  // kNoMoveIndex when none
    Bound bound;
};

constexpr int kNoEval = -32000;

class TranspositionTable {
  public:
    TranspositionTable() = default;
    ~TranspositionTable();
    TranspositionTable(const TranspositionTable&) = delete;
    TranspositionTable& operator=(const TranspositionTable&) = delete;

    static constexpr size_t kMaxMegabytes = size_t(1) << 20;
    // A table of megabytes (at least one bucket); false, with the old table kept, when the
    // memory cannot be had or the size is past kMaxMegabytes.
    bool Resize(size_t megabytes);
    void Clear();
    // A new search: entries of earlier searches become the first to be replaced.
    void NewSearch() { generation = uint8_t((generation + 1) & kGenerationMask); }

    bool Probe(uint64_t key, TableHit& hit) const;
    // Depth in plies, -1 and more; scores as the search gives them.
    void Store(uint64_t key, int score, int eval, int depth, int moveIndex, Bound bound);

    void Prefetch(uint64_t key) const { __builtin_prefetch(BucketOf(key)); }
    // Share of the entries (per thousand, from the first buckets) written in this search.
    int Permille() const;
    size_t Buckets() const { return bucketCount; }

  private:
    static constexpr int kWays = 4;
    static constexpr uint8_t kGenerationMask = 63;
    struct Entry {
        std::atomic<uint64_t> check;  // key ^ data
        std::atomic<uint64_t> data;
    };
    struct alignas(64) Bucket {
        Entry entries[kWays];
    };
    static_assert(sizeof(Bucket) == 64);

    static Bucket* Allocate(size_t count);
    static void Free(Bucket* buckets, size_t count);
    Bucket* BucketOf(uint64_t key) const {
        return buckets + size_t((static_cast<unsigned __int128>(key) * bucketCount) >> 64);
    }

    Bucket* buckets = nullptr;
    size_t bucketCount = 0;
    uint8_t generation = 0;
};

}  // namespace strong
