#pragma once

#include "core/board.h"
#include "core/position.h"

// One game of the console program: the position (Board, then Turn, the side to move) and who
// plays each side.
class TGame : public TPosition {
  public:
    TGame();

    void Options();
    // The game loop; a single move is played by TPosition::Play.
    void Play();

    int MoveNumber;
    char Names[2][12];
    int IsComputer[2];
    int Depth[2];
};

// The board as text, White's side at the top, public square numbers beside each row.
void ShowBoard(int* board);

// The character shown for a square code.
char PtC(int code);

// Lists the player's moves, reads the chosen number and copies that move into moveOut
// (room for MAX_MOVE_LENGTH entries). Answering 0 ends the program.
void GetHumanMove(int* board, TPlayer player, int* moveOut);

// Ends the program at once with exit status 0: the way out at 0 and at end of input.
[[noreturn]] void EndProgram();
