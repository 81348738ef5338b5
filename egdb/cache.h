#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// Unpacked blocks of the database files, shared by every probe of the program: a block is read
// from its file when first asked for and stays until blocks asked for more recently push it
// out. Sets of a few blocks each have a lock of their own, so probes on many threads rarely
// wait for each other.
class TBlockCache {
  public:
    static const int BLOCK_BYTES = 4096;
    static const int WAYS = 8;
    static const int DEFAULT_MEGABYTES = 64;
    static const int MAX_MEGABYTES = 65536;

    explicit TBlockCache(int megabytes = DEFAULT_MEGABYTES);

    // Empties the cache and gives it a new size; only while nothing probes. False, with the
    // old size kept, when the memory cannot be had.
    bool Resize(int megabytes);
    int Megabytes() const { return megabytes; }
    // Every block forgotten (the files behind them changed); only while nothing probes.
    void Clear();

    // Calls use(block) with the block named by id (unique for a file and a block in it),
    // reading it with read(out) first when it is not held; false when read fails (nothing is
    // kept then).
    template <class Read, class Use>
    bool With(uint64_t id, Read&& read, Use&& use) {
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
    static const uint64_t EMPTY = ~uint64_t(0);
    struct TSet {
        std::mutex mutex;
        uint64_t ids[WAYS];
        uint32_t used[WAYS];
        uint32_t clock = 0;
    };
    TSet& SetOf(uint64_t id) {
        const uint64_t mixed = (id ^ (id >> 29)) * 0xbf58476d1ce4e5b9ULL;
        return table[size_t((mixed >> 32) % sets)];
    }

    int megabytes = 0;
    size_t sets = 0;
    std::unique_ptr<TSet[]> table;
    std::unique_ptr<uint8_t[]> blocks;
};

// The program's cache, which the databases read through.
TBlockCache& EgdbCache();
