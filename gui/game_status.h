#pragma once

#include <atomic>

#include "core/board.h"
#include "core/movegen.h"

enum { AutoPlay = 0, NormalPlay = 1, TwoPlayer = 2 };

const int POSSIBLE_START_SIZE = 32;  // 31 squares and the terminating 0
const int POSSIBLE_MOVES_ROWS = 10;
const int POSSIBLE_MOVE_LENGTH = 32;

// The displayed game, the modes and the flags shared with the thinking thread.
class Status_Of_The_Game {
  public:
    Status_Of_The_Game();

    // LegalMoves and PossibleStart for Board and Turn.
    void SetPossibleStart();
    // LegalMoves, and in PossibleMoves the legal moves that start on square.
    void SetPossibleMoves(int square);
    // A zero-terminated move, terminator included.
    void CopyMove(int* destination, int* source);

    // Atomic where the thinking thread writes or reads while the window's thread may read or
    // write too (the enablers, Sound, the cursor); the rest is touched by one thread at a time,
    // as Thinking says.
    std::atomic<int> PlayMode;
    std::atomic<int> LevelTime;
    int Level;
    int PossibleStart[POSSIBLE_START_SIZE];
    int PossibleMoves[POSSIBLE_MOVES_ROWS][POSSIBLE_MOVE_LENGTH];
    int NumPossibleMoves;
    TMoveList LegalMoves;
    int Board[BOARD_SIZE];
    std::atomic<TPlayer> Turn;
    // Written by one thread and polled by the other.
    std::atomic<bool> Thinking;
    std::atomic<bool> StopRequest;
    std::atomic<bool> MoveReady;
    bool InvertBoard;
    std::atomic<int> MouseCursor;
    std::atomic<bool> SoundOn;
    // The strong engine plays the computer's moves instead of the levels' own; off to start.
    std::atomic<bool> StrongEngine;
    bool SetupMode;
    int SetupPiece;
};

extern Status_Of_The_Game GameStatus;
