#pragma once

#include "core/board.h"

// One recorded move, in a singly linked list that starts at the record's sentinel.
struct GameNode {
    int* move;  // the node's own zero-terminated copy; null in the sentinel
    GameNode* next;
};

// The game being played: the position it started from, the side to move there, and every
// move since. Other positions are never stored; they are rebuilt by replaying the moves.
class Game {
  public:
    Game();
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Starts a new record, without moves, from the given position.
    void InitGame(const int* board, TPlayer side);
    // Drops every move; the initial position stays.
    void Flush();
    // Records a move played from the current position; the moves that were taken back go.
    void AddMove(int* move);
    // Makes the position after the first n moves current and writes it to board and side;
    // does nothing when n is out of 0..moveCount.
    void GoTo(int n, int* board, TPlayer* side);
    void Forward(int k, int* board, TPlayer* side);
    void TakeBack(int k, int* board, TPlayer* side);
    // The file reader's answer to a damaged file: tells the user, then drops every move.
    void CorruptedFile();

    int initialBoard[BOARD_SIZE];
    TPlayer initialSide;
    GameNode* head;
    GameNode* current;
    int moveCount;
    int position;

  private:
    void FreeAfter(GameNode* node);
};

// The window program's one record (defined with the other program-wide objects).
extern Game GameRecord;
