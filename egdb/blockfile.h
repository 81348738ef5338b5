#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "egdb/index.h"

// A slice's values in blocks of a fixed number of positions, each block compressed on its own
// and found through an index, so that a probe reads and unpacks one block only. Two kinds:
// win, loss or draw (two bits a position) and distances (one or two bytes a position).
//
// Layout: a 64-byte header (magic, kind, slice key, position count, positions per block,
// bytes a value, check word over the header and the index), the index (for each block the
// end of its bytes and its own check word), then the blocks.
enum TBlockKind { EGDB_WLD_BLOCKS = 0, EGDB_DISTANCE_BLOCKS = 1 };

const int EGDB_BLOCK_BYTES = 4096;  // unpacked size of every block, as the cache holds them

// Unpacked values a position of a block: win/loss/draw packs four to a byte.
inline int EgdbPositionsPerBlock(TBlockKind kind, int width) {
    return kind == EGDB_WLD_BLOCKS ? 4 * EGDB_BLOCK_BYTES : EGDB_BLOCK_BYTES / width;
}

// Writes the values (win/loss/draw: a TEgdbValue each; distances: width bytes each, little
// endian) as a block file, safely; flushed to the disk unless told not to (each block's check
// word tells a file a crash spoilt). False with the reason.
bool WriteBlockFile(const std::string& path, TBlockKind kind, const TSliceKey& key, uint64_t count,
                    int width, const uint8_t* values, std::string& why, bool flush = true);

class TBlockFile {
  public:
    TBlockFile() = default;
    ~TBlockFile();
    TBlockFile(const TBlockFile&) = delete;
    TBlockFile& operator=(const TBlockFile&) = delete;

    // Opens and checks the header, the index and the length; false with the reason
    // ("missing", "short", "damaged: ..."). The blocks are read when asked for.
    bool Open(const std::string& path, TBlockKind kind, const TSliceKey& key, uint64_t count,
              std::string& why);
    // Reads block b and unpacks it into out (EGDB_BLOCK_BYTES); false when it is damaged.
    // Safe from any number of threads.
    bool Read(uint32_t b, uint8_t* out) const;
    // Every block's check word checked; false with the first damaged block named.
    bool Verify(std::string& why) const;

    int Width() const { return width; }
    int PositionsPerBlock() const { return perBlock; }
    uint32_t Blocks() const { return uint32_t(ends.size()); }

  private:
    int fd = -1;
    int width = 1;
    int perBlock = 0;
    uint64_t dataStart = 0;
    std::vector<uint64_t> ends;    // end of each block's bytes, from dataStart
    std::vector<uint32_t> checks;  // of each block's stored bytes
};

// The value of position i in an unpacked block.
inline int EgdbWldAt(const uint8_t* block, uint64_t i) {
    return (block[i / 4] >> (2 * (i % 4))) & 3;
}
