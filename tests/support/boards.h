#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "core/board.h"
#include "core/position.h"

// Test positions: an empty 55-int board with pieces placed on internal squares.
struct TestBoard {
    int b[55];

    TestBoard() { ClearBoard(b); }
    TestBoard(std::initializer_list<std::pair<int, int>> pieces) : TestBoard() {
        for (auto [square, code] : pieces) b[square] = code;
    }
    int* operator&() = delete;
    int* data() { return b; }
    int& operator[](int i) { return b[i]; }
    std::vector<int> snapshot() const { return std::vector<int>(b, b + 55); }
};

// A zero-terminated move as a vector, without the terminator.
inline std::vector<int> MoveVector(const int* move) {
    std::vector<int> v;
    while (*move) v.push_back(*move++);
    return v;
}
