#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "egdb/blockfile.h"
#include "egdb/index.h"
#include "egdb/slicefile.h"

// A won position of a slice, with the side to move as Black: its kept moves to conversion (0
// where too short to be kept).
struct TWonPosition {
    TSliceKey key;
    uint64_t index = 0;
    int distance = -1;
};

// Every material of up to `pieces` pieces (men and kings of the side to move, of the other),
// with the won position that is farthest from a conversion.
inline std::map<std::array<int, 4>, TWonPosition> LongestWins(const std::string& dir, int pieces) {
    std::map<std::array<int, 4>, TWonPosition> longest;
    for (int n = 2; n <= pieces; n++)
        for (const TSliceKey& key : EgdbSlices(n)) {
            const uint64_t size = TSliceIndex(key).Size();
            TBlockFile wld, far;
            std::string why;
            if (!wld.Open(SlicePath(dir, key), EGDB_WLD_BLOCKS, key, size, why) ||
                !far.Open(DistancePath(dir, key), EGDB_DISTANCE_BLOCKS, key, size, why))
                continue;
            std::vector<uint8_t> values((size + 3) / 4);
            std::vector<uint16_t> distances(size);
            if (!wld.ReadValues(values.data()) || !far.ReadDistances(distances.data())) continue;
            const TSliceIndex index(key);
            TWonPosition& best =
                longest[{key.moverMen, key.moverKings, key.otherMen, key.otherKings}];
            for (uint64_t i = 0; i < size; i++) {
                if (EgdbWldAt(values.data(), i) != EGDB_WIN || distances[i] <= best.distance)
                    continue;
                TEgdbPosition p;
                index.Position(i, p);
                if (EgdbHasCapture(EgdbBitsOf(p))) continue;
                best = {key, i, distances[i]};
            }
        }
    return longest;
}
