#pragma once

#include <vector>

#include "boards.h"
#include "record/game.h"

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
