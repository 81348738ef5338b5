#include "engine/endgame.h"

#include <algorithm>

#include "core/movegen.h"
#include "egdb/blockfile.h"

namespace {

// Each conversion since the root is worth more than any moves to conversion and plies; six of
// them count, which keeps every win in the band.
const int CONVERSION = 256;
const int CONVERSIONS_COUNTED = 6;

thread_local int RootLevel = 0;

// Along the winner's road the plies from the root and the moves to conversion add up to the
// same, and each conversion raises the score, so the winner takes the shortest road to the
// next conversion and never gives one up.
int WinScore(int distance, int level, int ply) {
    const int conversions = std::clamp(RootLevel - level, 0, CONVERSIONS_COUNTED);
    return ENDGAME_WIN - ply - std::min(distance, CONVERSION - 1) -
           CONVERSION * (CONVERSIONS_COUNTED - conversions);
}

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
    // Not kept: shorter than the kept ones, which the horizon takes as at most that.
    if (result.distance == 0 && !horizon) return false;
    const int distance = result.distance > 0 ? result.distance : EGDB_KEPT_MTC - 1;
    const int win = WinScore(distance, result.level, ply);
    score = result.value == EGDB_WIN ? win : -win;
    return true;
}
