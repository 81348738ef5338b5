#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "egdb/index.h"

struct TEgdbBuildOptions {
    std::string dir;
    int pieces = 5;
    int threads = 1;
    FILE* progress = nullptr;  // a terminal to draw the progress bar on, or null
    // Only the slices with at most this many men (-1: all), e.g. 0 for the kings-only
    // endings: a quick partial build, since fewer men never lead to more.
    int maxMen = -1;
    // Bytes the units being built and the finished slices held for them may take (0: three
    // quarters of the physical memory); a unit waits to start while it would not fit.
    uint64_t memory = 0;
    // Told each slice built with every position's result (a TEgdbValue) and its moves to
    // conversion (0 for a draw and for a position with a capture), as the builder knows them
    // before they go to the files; from the building threads, one at a time.
    std::function<void(const TSliceKey& key, const std::vector<uint8_t>& values,
                       const std::vector<uint16_t>& mtc)>
        built;
};

struct TEgdbBuildReport {
    int slicesBuilt = 0;
    int slicesKept = 0;  // already built and verified, not built again
    unsigned long long positions = 0;
    double seconds = 0;
    int slicesRead = 0;       // finished slices read from their files, again after giving way
    int slicesDropped = 0;    // finished slices that gave way to others while still needed
    uint64_t peakMemory = 0;  // the most the units and the finished slices held at once
};

// Builds, by retrograde analysis, win, loss or draw for the side to move in every position of
// up to `pieces` pieces, and the moves to conversion of each win and loss: the plies to the
// first capture, crowning or leading man's step (which leaves the position's slice), the winner
// the shortest road, the loser the longest. False with the reason when a slice cannot be read or
// written.
bool EgdbBuild(const TEgdbBuildOptions& options, TEgdbBuildReport& report, std::string& why);

// Builds one slice and its mirror (plan.h), as a task of a build spread over many machines:
// only when every slice it needs is on file and reads back whole, else false with a line that
// names what is missing. A slice already built and verified is kept. options.pieces is not used.
bool EgdbBuildSlice(const TEgdbBuildOptions& options, const TSliceKey& key,
                    TEgdbBuildReport& report, std::string& why);
