#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/position.h"

// Openings for self-play: the three-ply starts of the match runner, each followed by a few
// random legal plies, so that games of one engine against itself still differ.
struct TRandomOpeningOptions {
    int count = 1000;
    int minPlies = 2;  // random plies after the three-ply start
    int maxPlies = 6;
    uint64_t seed = 1;
};

// count distinct positions (none of them a game already over), the same for the same options.
// Fewer when the plies cannot reach as many.
std::vector<TPosition> RandomOpenings(const TRandomOpeningOptions& options);

// One position a line, as `--openings` reads a position-text file.
std::string OpeningsText(const std::vector<TPosition>& openings);
