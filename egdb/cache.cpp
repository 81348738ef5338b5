#include "cache.h"

#include <new>

namespace {

const uint64_t EMPTY = ~uint64_t(0);

}  // namespace

TBlockCache::TBlockCache(int size) {
    Resize(size);
}

bool TBlockCache::Resize(int size) {
    if (size < 1) size = 1;
    if (size > MAX_MEGABYTES) size = MAX_MEGABYTES;
    const size_t count = std::max<size_t>(1, (size_t(size) << 20) / (BLOCK_BYTES * WAYS));
    std::unique_ptr<TSet[]> newTable(new (std::nothrow) TSet[count]);
    std::unique_ptr<uint8_t[]> newBlocks(new (std::nothrow) uint8_t[count * WAYS * BLOCK_BYTES]);
    if (!newTable || !newBlocks) return false;
    table = std::move(newTable);
    blocks = std::move(newBlocks);
    sets = count;
    megabytes = size;
    Clear();
    return true;
}

void TBlockCache::Clear() {
    for (size_t s = 0; s < sets; s++) {
        for (int w = 0; w < WAYS; w++) {
            table[s].ids[w] = EMPTY;
            table[s].used[w] = 0;
        }
        table[s].clock = 0;
    }
}

bool TBlockCache::With(uint64_t id, const std::function<bool(uint8_t* out)>& read,
                       const std::function<void(const uint8_t* block)>& use) {
    const uint64_t mixed = (id ^ (id >> 29)) * 0xbf58476d1ce4e5b9ULL;
    const size_t s = size_t((mixed >> 32) % sets);
    TSet& set = table[s];
    uint8_t* const first = blocks.get() + s * WAYS * BLOCK_BYTES;
    std::lock_guard<std::mutex> lock(set.mutex);
    int oldest = 0;
    for (int w = 0; w < WAYS; w++) {
        if (set.ids[w] == id) {
            set.used[w] = ++set.clock;
            use(first + w * BLOCK_BYTES);
            return true;
        }
        if (set.used[w] < set.used[oldest]) oldest = w;
    }
    uint8_t* const slot = first + oldest * BLOCK_BYTES;
    set.ids[oldest] = EMPTY;
    if (!read(slot)) return false;
    set.ids[oldest] = id;
    set.used[oldest] = ++set.clock;
    use(slot);
    return true;
}

TBlockCache& EgdbCache() {
    static TBlockCache cache;
    return cache;
}
