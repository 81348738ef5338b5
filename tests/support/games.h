#pragma once

#include <vector>

#include "core/movegen.h"
#include "record/game.h"
#include "tests/support/boards.h"

// What a game record holds, as plain values to compare.
inline std::vector<int> Board(const int* b) {
    return std::vector<int>(b, b + BOARD_SIZE);
}

inline std::vector<std::vector<int>> Moves(const Game& game) {
    std::vector<std::vector<int>> moves;
    for (const GameNode* n = game.head->next; n != nullptr; n = n->next)
        moves.push_back(MoveVector(n->move));
    return moves;
}

// The position and side to move the record's moves lead to.
struct TLastPosition {
    std::vector<int> board;
    TPlayer side;
    bool operator==(const TLastPosition&) const = default;
};
inline TLastPosition LastPosition(Game& game) {
    int board[BOARD_SIZE];
    TPlayer side;
    game.GoTo(game.moveCount, board, &side);
    return {Board(board), side};
}

// The starting position.
inline std::vector<int> StartBoard() {
    int b[BOARD_SIZE];
    TMoveGenerator.InitBoard(b);
    return Board(b);
}
