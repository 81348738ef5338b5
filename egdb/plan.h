#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "egdb/index.h"

// The order in which the slices of a database can be built apart, on as many machines as
// there are. A slice and its mirror (the same placements, the other side to move) lead into
// each other and are solved together: they make one unit. A unit needs the slices its captures,
// crownings and leading men's steps lead into; each level holds units that need only earlier
// levels.

struct TEgdbPlanUnit {
    TSliceKey key;                 // names the unit
    bool mirrored = false;         // key.Swapped() is a second slice of it
    uint64_t positions = 0;        // of both slices
    std::vector<TSliceKey> needs;  // slices outside the unit its moves lead into
    int level = 1;                 // 1 + the highest level of a unit it needs; 1 for none
};

// Every unit of up to `pieces` pieces (1 to EGDB_MAX_PIECES), by level, within a level in the
// order of EgdbSlices.
std::vector<TEgdbPlanUnit> EgdbPlan(int pieces);

// The slices outside key's unit that its positions' moves may lead into (never fewer), or only
// those its captures lead into.
std::vector<TSliceKey> EgdbNeeds(const TSliceKey& key, bool capturesOnly = false);

// The slices whose files must be on hand to build key's unit: the ones it needs, and those
// that reading them back needs (their captures' slices), fewest pieces first so that each can
// be read after the ones before it.
std::vector<TSliceKey> EgdbNeededToBuild(const TSliceKey& key);

// The slice of a file name such as "db2110-53"; false when no slice of up to EGDB_MAX_PIECES
// pieces has it.
bool EgdbSliceNamed(const std::string& name, TSliceKey& key);
std::string EgdbSliceName(const TSliceKey& key);
