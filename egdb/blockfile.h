#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "egdb/index.h"

// A slice's values in blocks of a fixed number of positions, each block compressed on its own
// and found through an index, so that a probe reads and unpacks one block only. Two kinds:
// win, loss or draw (two bits a position) and moves to conversion (one or two bytes a
// position, kept only where they are long).
//
// The positions go into the blocks in one of six orders of the index's three parts (the men,
// the mover's kings, the other's kings), the one that packs the slice best; StoredAt tells
// where an index went.
//
// Layout: a 42-byte header (magic, kind, slice key, position count, bytes a value, order,
// threshold, block size, the blocks' bytes, check word over the header and the index), the
// index (for each block the size of its bytes, 0 for a block of nothing but zeros, and their
// check word), then the blocks, zstd frames without their magic number.
enum TBlockKind { EGDB_WLD_BLOCKS = 0, EGDB_DISTANCE_BLOCKS = 1 };

const int EGDB_BLOCK_BYTES = 16384;  // unpacked size of every block, as the cache holds them

// Moves to conversion, in plies, shorter than this are not kept: the search plays them out.
const int EGDB_KEPT_MTC = 8;

// Unpacked values a position of a block: win/loss/draw packs four to a byte.
inline int EgdbPositionsPerBlock(TBlockKind kind, int width) {
    return kind == EGDB_WLD_BLOCKS ? 4 * EGDB_BLOCK_BYTES : EGDB_BLOCK_BYTES / width;
}

// Writes the values as a block file, safely; flushed to the disk unless told not to (each
// block's check word tells a file a crash spoilt). Win/loss/draw: a TEgdbValue each, where
// EGDB_UNKNOWN marks a position never read (one with a capture), stored as whatever packs
// best. Moves to conversion: width bytes each, little endian, in plies; those below keptFrom
// are stored as not kept. False with the reason.
bool WriteBlockFile(const std::string& path, TBlockKind kind, const TSliceKey& key, uint64_t count,
                    int width, const uint8_t* values, std::string& why, bool flush = true,
                    int keptFrom = EGDB_KEPT_MTC);

class TBlockFile {
  public:
    TBlockFile() = default;
    ~TBlockFile();
    TBlockFile(const TBlockFile&) = delete;
    TBlockFile& operator=(const TBlockFile&) = delete;

    // Opens and checks the header, the index and the length; false with the reason
    // ("missing", "short", "damaged: ...", "older format"). The blocks are read when asked for.
    bool Open(const std::string& path, TBlockKind kind, const TSliceKey& key, uint64_t count,
              std::string& why);
    // Reads block b as stored and unpacks it into out (EGDB_BLOCK_BYTES); false when it is
    // damaged. Safe from any number of threads; a probe finds its position with StoredAt.
    bool ReadStored(uint32_t b, uint8_t* out) const;
    // Block b of the index's order (positions b * PositionsPerBlock() on), as one reading a
    // slice from the start wants it; a slice stored in another order is unpacked whole at the
    // first call and kept until the file is closed (ReadValues needs no such copy).
    bool Read(uint32_t b, uint8_t* out) const;
    // Every block's check word checked; false with the first damaged block named.
    bool Verify(std::string& why) const;
    // The whole slice in the index's order: win/loss/draw packed four positions a byte as
    // EgdbWldAt reads them (count / 4 rounded up bytes, padding a draw); false when a block is
    // damaged.
    bool ReadValues(uint8_t* packed) const;
    // The whole slice's kept moves to conversion (0 where not kept); false when damaged.
    bool ReadDistances(uint16_t* out) const;

    // Where index i is stored: block StoredAt(i) / PositionsPerBlock(), at the remainder.
    uint64_t StoredAt(uint64_t i) const {
        if (order == 0) return i;
        const uint64_t part[3] = {i / kingsCount, i / otherKingsCount % moverKingsCount,
                                  i % otherKingsCount};
        const uint64_t* const r = radix;
        const int* const o = ORDERS[order];
        return (part[o[0]] * r[o[1]] + part[o[1]]) * r[o[2]] + part[o[2]];
    }
    // The kept moves to conversion at position `at` of an unpacked distance block; 0 where not
    // kept.
    int DistanceAt(const uint8_t* block, uint64_t at) const {
        const int stored = width == 1 ? block[at] : block[2 * at] | block[2 * at + 1] << 8;
        return stored == 0 ? 0 : stored + threshold - 1;
    }

    int Width() const { return width; }
    int Order() const { return order; }
    int PositionsPerBlock() const { return perBlock; }
    uint32_t Blocks() const { return uint32_t(ends.size()); }
    // A distance block of nothing kept: never read, every position reads 0.
    bool Empty(uint32_t b) const { return sizes[b] == 0; }

    // The index's parts (0 men, 1 the mover's kings, 2 the other's kings) in each order,
    // slowest first.
    static constexpr int ORDERS[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2},
                                         {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};

  private:
    int fd = -1;
    int width = 1;
    int perBlock = 0;
    int order = 0;
    int threshold = 0;
    uint64_t count = 0;
    uint64_t kingsCount = 1, moverKingsCount = 1, otherKingsCount = 1;
    uint64_t radix[3] = {1, 1, 1};  // of the parts
    uint64_t dataStart = 0;
    std::vector<uint64_t> ends;    // end of each block's bytes, from dataStart
    std::vector<uint32_t> sizes;   // of each block's stored bytes
    std::vector<uint32_t> checks;  // of each block's stored bytes
    mutable std::mutex wholeMutex;
    mutable std::vector<uint8_t> whole;  // for Read of a slice stored in another order
};

// The value of position i in an unpacked block.
inline int EgdbWldAt(const uint8_t* block, uint64_t i) {
    return (block[i / 4] >> (2 * (i % 4))) & 3;
}
