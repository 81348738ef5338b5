#pragma once

#include <string>
#include <vector>

#include "core/board.h"
#include "egdb/slicefile.h"

class TEgdb;

// What the databases know of a position, for the side to move.
struct TEgdbResult {
    TEgdbValue value = EGDB_UNKNOWN;
    // Moves to conversion in plies with best play (to the first capture, crowning or leading
    // man's step into another slice), for a win or a loss where the databases keep it: long
    // ones only (EGDB_KEPT_MTC or more); 0 where not kept, the search then plays it out.
    int distance = 0;
    // The plan level of the position's unit (plan.h): every conversion leads to a lower one,
    // so that (level, distance) falls along the winner's road.
    int level = 0;

    bool Known() const { return value != EGDB_UNKNOWN; }
};

// The databases the program plays with: the searches probe them, and so do the commands
// that show a database result. One set is installed at a time, and only while no search
// runs; probing only reads, from any number of threads.

// Opens the databases in dir and installs them in place of any installed before. Each
// unusable slice is named in problems. Returns the largest number of pieces found; with
// none, nothing stays installed.
int EgdbInstall(const std::string& dir, std::vector<std::string>& problems);
// Installs databases opened by the caller, which keeps them open while installed; nullptr
// installs none.
void EgdbInstall(const TEgdb* databases);

// The result for the side to move; unknown outside the installed databases or without any.
TEgdbResult EgdbProbe(const int* board, TPlayer player);

// How far below the top of its band the search scores a win or loss the databases decide
// (before the plies from the root), given the level of the search's root: its moves to
// conversion (those not kept taken as EGDB_KEPT_MTC - 1) less a bonus for the levels come down
// since the root, which rises with every level and by more than any moves to conversion for
// the first eight. So the winner takes the shortest road to the next conversion and never
// gives one up. At most EGDB_MOST_BELOW.
int EgdbBelowTop(const TEgdbResult& result, int rootLevel);
const int EGDB_MOST_BELOW = 1631;

namespace egdb_installed {
extern int Pieces;  // set by EgdbInstall only
}

// The largest number of pieces the installed databases cover; 0 without. Inline, as every
// node of a search asks it.
inline int EgdbPieces() {
    return egdb_installed::Pieces;
}
