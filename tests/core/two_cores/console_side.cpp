// Half of a program that wrongly holds both builds of the rules: this half the console's.
#include "core/movegen.h"

int ConsoleSideMoves() {
    int board[BOARD_SIZE];
    TMoveGenerator.InitBoard(board);
    TMoveList list;
    TMoveGenerator.MakeMoveList(board, BLACK, &list);
    return list.NumMoves;
}
