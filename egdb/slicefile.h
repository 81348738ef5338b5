#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "index.h"

// Results for the side to move, two bits a position, four positions a byte.
enum TEgdbValue { EGDB_DRAW = 0, EGDB_WIN = 1, EGDB_LOSS = 2, EGDB_UNKNOWN = 3 };

inline TEgdbValue EgdbValueAt(const uint8_t* packed, uint64_t index) {
    return TEgdbValue((packed[index >> 2] >> ((index & 3) * 2)) & 3);
}

// A slice file: a 32-byte header (magic, slice key, position count, check word over the
// header and the data), then the packed values.
const int EGDB_HEADER_SIZE = 32;

// Writes beside the final name and renames, so that a slice file is either whole or absent.
// False with the reason on failure.
bool WriteSliceFile(const std::string& path, const TSliceKey& key, uint64_t count,
                    const std::vector<uint8_t>& packed, std::string& why);

// Reads and verifies a slice file; false with the reason ("missing", "short", "damaged" ...).
bool ReadSliceFile(const std::string& path, const TSliceKey& key, uint64_t count,
                   std::vector<uint8_t>& packed, std::string& why);

std::string SlicePath(const std::string& dir, const TSliceKey& key);
