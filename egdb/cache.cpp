/*
 * Sizes, allocates and empties the shared store of unpacked blocks; With, in the header, finds a
 * block by its set's place in table, so table, blocks and sets have to change together, as they do
 * here.
 */
#include "egdb/cache.h"

#include <unistd.h>

#include <algorithm>
#include <new>

TBlockCache::TBlockCache(int size) {
    while (!Resize(size) && size > 1) size /= 2;
}

int TBlockCache::DefaultMegabytes() {
    const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return 64;
    const long long eighth = (static_cast<long long>(pages) * pageSize >> 20) / 8;
    return int(std::clamp<long long>(eighth, 64, 1024));
}

bool TBlockCache::Resize(int size) {
    if (size < 1) size = 1;
    if (size > MAX_MEGABYTES) size = MAX_MEGABYTES;
    // A set is 8 blocks of 16384 bytes, 128 KiB, so each megabyte gives 8 sets and 64 MB gives
    // 512.
    const size_t count = std::max<size_t>(1, (size_t(size) << 20) / (BLOCK_BYTES * WAYS));
    std::unique_ptr<TSet[]> newTable(new (std::nothrow) TSet[count]);
    std::unique_ptr<uint8_t[]> newBlocks(new (std::nothrow) uint8_t[count * WAYS * BLOCK_BYTES]);
    // Nothing of the old cache is touched before both arrays are there, so a failure keeps it
    // whole; old and new are held together for a moment.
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
