/*
 * Keeps one killer move per ply, compared and copied through the move helpers of core.
 */
#include "engine/killers.h"

#include <cassert>

#include "core/move.h"
#include "engine/searchconst.h"

void TKillers::ClearKillers() {
    for (int ply = 0; ply < MAX_PLY; ply++) killer[ply][0] = 0;
}

void TKillers::UpdateKiller(int* move, int ply, int) {
    assert(ply >= 0 && ply < MAX_PLY);
    if (!IsEquivalentMove(move, killer[ply])) CopyMove(killer[ply], move);
}

int TKillers::KillerIncrement(int* move, int ply) {
    assert(ply >= 0 && ply < MAX_PLY);
    return IsEquivalentMove(move, killer[ply]) ? KILLER_BONUS : 0;
}

bool TKillers::IsEquivalentMove(int* a, int* b) {
    return SameMove(a, b);
}

// The :: is needed: this member hides the free function of the same name, and an unqualified call
// would recurse without end.
void TKillers::CopyMove(int* to, int* from) {
    ::CopyMove(to, from);
}
