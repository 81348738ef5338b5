#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "index.h"

// Results for the side to move.
enum TEgdbValue { EGDB_DRAW = 0, EGDB_WIN = 1, EGDB_LOSS = 2, EGDB_UNKNOWN = 3 };

// One byte a position: 0 a draw, 1..127 a win, 128..255 a loss. The low seven bits of a win
// or loss count the plies to the end of the game with best play (the winner the shortest
// road, the loser the longest), capped at 127: the winner makes progress by lowering it.
const int EGDB_MAX_DISTANCE = 127;

inline TEgdbValue EgdbValueOf(uint8_t code) {
    return code == 0 ? EGDB_DRAW : code < 128 ? EGDB_WIN : EGDB_LOSS;
}
inline int EgdbDistanceOf(uint8_t code) {
    return code & 127;
}

// A slice file: a 32-byte header (magic, slice key, position count, check word over the
// header and the data), then a byte a position.
const int EGDB_HEADER_SIZE = 32;

// Writes beside the final name and renames, so that a slice file is either whole or absent;
// flushed to the disk unless told not to (its check word tells a file a crash spoilt).
// False with the reason on failure.
bool WriteSliceFile(const std::string& path, const TSliceKey& key, uint64_t count,
                    const std::vector<uint8_t>& values, std::string& why, bool flush = true);

// Reads and verifies a slice file; false with the reason ("missing", "short", "damaged" ...).
bool ReadSliceFile(const std::string& path, const TSliceKey& key, uint64_t count,
                   std::vector<uint8_t>& values, std::string& why);

std::string SlicePath(const std::string& dir, const TSliceKey& key);
