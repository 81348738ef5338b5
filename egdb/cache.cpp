#include "egdb/cache.h"

#include <new>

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

TBlockCache& EgdbCache() {
    static TBlockCache cache;
    return cache;
}
