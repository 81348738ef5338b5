#include "endgame.h"

#include "movegen.h"

TEndgameProbe EndgameProbe;

namespace {

int Row(int square) {
    const int i = square - 10 - (square - 10) / 9;
    return i / 4;
}

int Column(int square) {
    const int i = square - 10 - (square - 10) / 9;
    return 2 * (i % 4) + (i / 4) % 2;
}

// A won ending scores higher the fewer pieces the loser keeps, the further the winner's men
// have come and the closer the winner's kings stand to the loser's pieces; a shorter road to
// the same gain scores higher still (ply).
int WinScore(const int* board, TPlayer winner, const TMaterial& m) {
    const bool black = winner == BLACK;
    const int loserPieces = black ? m.whiteKings + m.whiteMen : m.blackKings + m.blackMen;
    const int winnerKings = black ? m.blackKings : m.whiteKings;
    const int advance = black ? m.blackAdvance : m.whiteAdvance;
    int distance = 0;
    for (int s = 10; s <= 44; s++) {
        const int code = board[s];
        if (code > 1 || !BelongsTo(code, winner)) continue;
        int nearest = 8;
        for (int t = 10; t <= 44; t++) {
            if (!IsPiece(board[t]) || BelongsTo(board[t], winner)) continue;
            const int dr = Row(s) > Row(t) ? Row(s) - Row(t) : Row(t) - Row(s);
            const int dc = Column(s) > Column(t) ? Column(s) - Column(t) : Column(t) - Column(s);
            const int d = dr > dc ? dr : dc;
            if (d < nearest) nearest = d;
        }
        distance += nearest;
    }
    return ENDGAME_WIN - 300 * loserPieces + 60 * winnerKings + 8 * advance - 4 * distance;
}

}  // namespace

bool EndgameScore(int* board, TPlayer player, const TMaterial& material, int ply, int& score) {
    const int pieces =
        material.whiteKings + material.whiteMen + material.blackKings + material.blackMen;
    if (pieces > EndgameProbe.MaxPieces) return false;
    if (TMoveGenerator.TestPos(board, player) == 1) return false;
    const int result = EndgameProbe.Probe(EndgameProbe.Context, board, player);
    if (result < 0) return false;
    if (result == 0)
        score = 0;
    else if (result == 1)
        score = WinScore(board, player, material) - ply;
    else
        score = ply - WinScore(board, Other(player), material);
    return true;
}
