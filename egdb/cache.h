#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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

    // Calls use with the block named by id (unique for a file and a block in it), reading it
    // with read(out) first when it is not held; false when read fails (nothing is kept then).
    bool With(uint64_t id, const std::function<bool(uint8_t* out)>& read,
              const std::function<void(const uint8_t* block)>& use);

  private:
    struct TSet {
        std::mutex mutex;
        uint64_t ids[WAYS];
        uint32_t used[WAYS];
        uint32_t clock = 0;
    };
    int megabytes = 0;
    size_t sets = 0;
    std::unique_ptr<TSet[]> table;
    std::unique_ptr<uint8_t[]> blocks;
};

// The program's cache, which the databases read through.
TBlockCache& EgdbCache();
