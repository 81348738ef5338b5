#include "endgame.h"

#include "movegen.h"

TEndgameProbe EndgameProbe;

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
    if (pieces > EndgameProbe.MaxPieces) return false;
    if (TMoveGenerator.TestPos(board, player) == 1) return false;
    const int result = EndgameProbe.Probe(EndgameProbe.Context, board, player);
    if (result < 0) return false;
    const int distance = result >> 2;
    if ((result & 3) == 0)
        score = 0;
    else if ((result & 3) == 1)
        score = WinScore(distance, ply);
    else
        score = -WinScore(distance, ply);
    return true;
}
