#pragma once

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/fen.h"
#include "core/movegen.h"
#include "core/notation.h"
#include "core/position.h"

// Positions and move lists of the rules core, to hold the bitboard generator against.

// A position written in the portable notation; any number of pieces.
inline TPosition CorePosition(const std::string& fen) {
    TPosition p;
    std::string error;
    if (!ParseFen(fen, p, error, TPieceLimit::Any)) {
        ADD_FAILURE() << fen << ": " << error;
        ClearBoard(p.Board);
        p.Turn = WHITE;
    }
    return p;
}

// The core's moves of a position, each without its 0.
inline std::vector<std::vector<int>> CoreMoves(const TPosition& p) {
    TPosition copy = p;
    TMoveList list;
    TMoveGenerator.MakeMoveList(copy.Board, copy.Turn, &list);
    std::vector<std::vector<int>> moves;
    for (int i = 0; i < list.NumMoves; i++) {
        std::vector<int> move;
        for (const int* s = list.Moves[i]; *s != 0; s++) move.push_back(*s);
        moves.push_back(move);
    }
    return moves;
}

// Every position met in random games from the start, the start itself left out. A game ends
// when the side to move has no move or after maxPlies.
inline std::vector<TPosition> RandomGamePositions(unsigned seed, int games, int maxPlies) {
    std::mt19937 random(seed);
    std::vector<TPosition> positions;
    TMoveList list;
    for (int g = 0; g < games; g++) {
        TPosition p;
        StartPosition(p);
        for (int ply = 0; ply < maxPlies; ply++) {
            TMoveGenerator.MakeMoveList(p.Board, p.Turn, &list);
            if (list.NumMoves == 0) break;
            p.Play(list.Moves[random() % unsigned(list.NumMoves)]);
            positions.push_back(p);
        }
    }
    return positions;
}

// Random placements of up to twelve pieces a side, kings as often as men, men never on the
// row where they would have been crowned: long king captures and many routes.
inline std::vector<TPosition> RandomPlacements(unsigned seed, int count) {
    std::mt19937 random(seed);
    std::vector<TPosition> positions;
    for (int i = 0; i < count; i++) {
        TPosition p;
        ClearBoard(p.Board);
        p.Turn = TPlayer(random() % 2);
        for (TPlayer side : {WHITE, BLACK}) {
            const int pieces = 1 + int(random() % 12);
            for (int k = 0; k < pieces; k++) {
                const int square = InternalSquare(1 + int(random() % 32));
                if (p.Board[square] != EMPTY) continue;
                const bool king = random() % 2 == 0;
                const int piece = king ? int(side) : int(side) + 2;
                if (OnCrowningRow(piece, square)) continue;
                p.Board[square] = piece;
            }
        }
        positions.push_back(p);
    }
    return positions;
}
