#include "engine/endgame.h"

#include "core/movegen.h"

namespace {

thread_local int RootLevel = 0;

}  // namespace

void EndgameRoot(int* board, TPlayer player) {
    RootLevel = EgdbProbe(board, player).level;
}

bool EndgameScore(int* board, TPlayer player, const TMaterial& material, int ply, bool horizon,
                  int& score) {
    const int pieces =
        material.whiteKings + material.whiteMen + material.blackKings + material.blackMen;
    if (pieces > EgdbPieces()) return false;
    if (TMoveGenerator.TestPos(board, player) == TEST_POS_CAPTURE) return false;
    const TEgdbResult result = EgdbProbe(board, player);
    if (!result.Known()) return false;
    if (result.value == EGDB_DRAW) {
        score = 0;
        return true;
    }
    // Not kept: shorter than the kept ones, which the horizon takes as at most that, and so
    // does the first position past a conversion, so that a conversion sooner scores more.
    if (result.distance == 0 && !horizon && result.level >= RootLevel) return false;
    // Along the winner's road the plies from the root and the moves to conversion add up to
    // the same, and each conversion raises the score.
    const int win = ENDGAME_WIN - ply - EgdbBelowTop(result, RootLevel);
    score = result.value == EGDB_WIN ? win : -win;
    return true;
}
