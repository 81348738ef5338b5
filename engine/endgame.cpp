#include "engine/endgame.h"

#include "core/movegen.h"

namespace {

// A won ending scores by the plies to the end of the game, from the root: the databases'
// distance of the position plus the plies that led to it. Every line of best play from the
// root so scores the same, and the engine takes the shortest road (fewer pieces for the
// loser, men crowned on the way) whatever the depth of the search.
int WinScore(int distance, int ply) {
    return ENDGAME_WIN - 4 * (distance + ply);
}

}  // namespace

bool EndgameScore(int* board, TPlayer player, const TMaterial& material, int ply, int& score) {
    const int pieces =
        material.whiteKings + material.whiteMen + material.blackKings + material.blackMen;
    if (pieces > EgdbPieces()) return false;
    if (TMoveGenerator.TestPos(board, player) == TEST_POS_CAPTURE) return false;
    const TEgdbResult result = EgdbProbe(board, player);
    switch (result.value) {
        case EGDB_DRAW:
            score = 0;
            return true;
        case EGDB_WIN:
            score = WinScore(result.distance, ply);
            return true;
        case EGDB_LOSS:
            score = -WinScore(result.distance, ply);
            return true;
        case EGDB_UNKNOWN:
            break;
    }
    return false;
}
