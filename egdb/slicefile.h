#pragma once

#include <cstdint>
#include <string>

#include "egdb/index.h"

// Results for the side to move.
enum TEgdbValue { EGDB_DRAW = 0, EGDB_WIN = 1, EGDB_LOSS = 2, EGDB_UNKNOWN = 3 };

// Each slice has two files, both in blocks (blockfile.h): "NAME.wld" with win, loss or draw,
// which is enough to play, and "NAME.dist" with the plies to the end of the game with best
// play of each win and loss (the winner the shortest road, the loser the longest), which lets
// the winner make progress; it may be left out. Slices of the older one-file format were
// named "NAME.egdb".
std::string SlicePath(const std::string& dir, const TSliceKey& key);
std::string DistancePath(const std::string& dir, const TSliceKey& key);
std::string OldSlicePath(const std::string& dir, const TSliceKey& key);
