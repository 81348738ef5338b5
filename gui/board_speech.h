#pragma once

#include <string>

#include "core/board.h"
#include "core/movegen.h"

class Game;

// The position in words, for whoever cannot see the board: the squares as a screen reader
// names them, the pieces of each side, the moves. Squares are the public numbers 1 to 32.

// "11, black man", "15, empty", "27, white king, lifted".
std::string SquareName(const int* board, int square, bool lifted);
// "black men: 9, 10, 11; black kings: none; white men: 21, 22; white kings: 27".
std::string PiecesText(const int* board);
// A move by every landing square and what it takes: "11-15", "15x24x31, captures 19, 28".
std::string MoveSpoken(const int* move);
// "legal moves: 9-13, 9-14" or "no legal moves".
std::string MovesText(const TMoveList& moves);
// "last move: black 11-15; white to move", "no move yet; black to move".
std::string TurnText(const Game& record, TPlayer turn);
// "black" or "white".
const char* SideName(TPlayer side);
