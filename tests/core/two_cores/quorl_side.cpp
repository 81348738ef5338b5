// The other half, on the window program's build; its link must fail.
#include "core/movegen.h"

int ConsoleSideMoves();

int main() {
    int board[BOARD_SIZE];
    TMoveGenerator.InitBoard(board);
    TMoveList list;
    TMoveGenerator.MakeMoveList(board, BLACK, &list);
    return list.NumMoves + ConsoleSideMoves();
}
