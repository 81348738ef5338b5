#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// Names one block for the life of the program: the opening of the databases its file belongs
// to, and the file and block within that opening. The two are kept apart, so that no count of
// openings, however large, runs into the numbers of another opening's blocks.
struct TBlockId {
    uint64_t opening = 0;
    uint64_t block = 0;
    bool operator==(const TBlockId&) const = default;
};

// Unpacked blocks of the database files, shared by every probe of the program: a block is read
// from its file when first asked for and stays until blocks asked for more recently push it
// out. Sets of a few blocks each have a lock of their own, so probes on many threads rarely
// wait for each other.
class TBlockCache {
  public:
    static const int BLOCK_BYTES = 16384;
    static const int WAYS = 8;
    static const int MAX_MEGABYTES = 65536;
    // An eighth of the machine's memory, at most 1024 and at least 64: enough that a search's
    // probes find their blocks held.
    static int DefaultMegabytes();

    // Of the given size, or the largest half, quarter... of it that can be had.
    explicit TBlockCache(int megabytes = DefaultMegabytes());

    // Empties the cache and gives it a new size; only while nothing probes. False, with the
    // old size kept, when the memory cannot be had.
    bool Resize(int megabytes);
    int Megabytes() const { return megabytes; }
    // Every block forgotten (the files behind them changed); only while nothing probes.
    void Clear();

    // Calls use(block) with the block named by id, reading it with read(out) first when it is
    // not held; false when read fails (nothing is kept then).
    template <class Read, class Use>
    bool With(const TBlockId& id, Read&& read, Use&& use) {
        TSet& set = SetOf(id);
        uint8_t* const first = blocks.get() + size_t(&set - table.get()) * WAYS * BLOCK_BYTES;
        std::lock_guard<std::mutex> lock(set.mutex);
        int oldest = 0;
        for (int w = 0; w < WAYS; w++) {
            if (set.ids[w] == id) {
                set.used[w] = ++set.clock;
                use(static_cast<const uint8_t*>(first + w * BLOCK_BYTES));
                return true;
            }
            if (set.used[w] < set.used[oldest]) oldest = w;
        }
        uint8_t* const slot = first + oldest * BLOCK_BYTES;
        set.ids[oldest] = EMPTY;
        if (!read(slot)) return false;
        set.ids[oldest] = id;
        set.used[oldest] = ++set.clock;
        use(static_cast<const uint8_t*>(slot));
        return true;
    }

  private:
    // No block's number within an opening comes near it.
    static constexpr TBlockId EMPTY{~uint64_t(0), ~uint64_t(0)};
    struct TSet {
        std::mutex mutex;
        TBlockId ids[WAYS];
        uint32_t used[WAYS];
        uint32_t clock = 0;
    };
    // Only where a block goes: the low bits of the opening are enough there, since a block is
    // found again only by its whole id.
    TSet& SetOf(const TBlockId& id) {
        const uint64_t key = id.block ^ (id.opening << 48);
        const uint64_t mixed = (key ^ (key >> 29)) * 0xbf58476d1ce4e5b9ULL;
        return table[size_t((mixed >> 32) % sets)];
    }

    int megabytes = 0;
    size_t sets = 0;
    std::unique_ptr<TSet[]> table;
    std::unique_ptr<uint8_t[]> blocks;
};

// The program's cache, which the databases read through.
TBlockCache& EgdbCache();
