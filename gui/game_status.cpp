/*
 * Sets up a fresh game and derives from Board and Turn which pieces may move and where to,
 * rebuilding LegalMoves each time, so the results go stale once either changes.
 */
#include "gui/game_status.h"

Status_Of_The_Game::Status_Of_The_Game()
    : PossibleStart{}, PossibleMoves{}, NumPossibleMoves(0), Board{} {
    // The start values, in the order the game is set up.
    StopRequest = false;
    Thinking = false;
    MoveReady = false;
    MouseCursor = 0;
    InvertBoard = false;
    Level = 2;
    LevelTime = 2;
    PlayMode = NormalPlay;
    TMoveGenerator.InitBoard(Board);
    Turn = BLACK;
    // Reads Board and Turn, so it comes after both are set.
    SetPossibleStart();
    SoundOn = true;
    SetupMode = false;
    SetupPiece = BMAN;
    StrongEngine = false;
}

void Status_Of_The_Game::SetPossibleStart() {
    TMoveGenerator.MakeMoveList(Board, Turn, &LegalMoves);
    int n = 0;
    for (int i = 0; i < LegalMoves.NumMoves && n < POSSIBLE_START_SIZE - 1; i++) {
        const int start = LegalMoves.Moves[i][0];
        // Compares with the last entry only, which suffices while one piece's moves stand together
        // in the list.
        if (n > 0 && PossibleStart[n - 1] == start) continue;
        PossibleStart[n++] = start;
    }
    // With no legal move this lands at index 0: an empty list.
    PossibleStart[n] = 0;
}

void Status_Of_The_Game::SetPossibleMoves(int square) {
    NumPossibleMoves = 0;
    TMoveGenerator.MakeMoveList(Board, Turn, &LegalMoves);
    for (int i = 0; i < LegalMoves.NumMoves; i++) {
        if (LegalMoves.Moves[i][0] != square) continue;
        // No piece has more moves than there are rows; stop rather than overrun.
        if (NumPossibleMoves == POSSIBLE_MOVES_ROWS) break;
        CopyMove(PossibleMoves[NumPossibleMoves++], LegalMoves.Moves[i]);
    }
}

void Status_Of_The_Game::CopyMove(int* destination, int* source) {
    ::CopyMove(destination, source);
}
