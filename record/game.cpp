#include "game.h"

#include "movegen.h"

namespace {

// The generator plays the move; one that names a square outside the board array is not
// applied at all.
void ApplyMove(const int* move, int* board) {
    int n = 0;
    for (; move[n] != 0; n++)
        if (move[n] < 0 || move[n] >= BOARD_SIZE) return;
    if (n == 0) return;
    TMoveGenerator.MakeMove(move, board);
}

}  // namespace

Game::Game() : initialSide(BLACK), head(new GameNode{nullptr, nullptr}), moveCount(0), position(0) {
    // A fresh record stands for a new game until it is given a position.
    TMoveGenerator.InitBoard(initialBoard);
    current = head;
}

Game::~Game() {
    FreeAfter(head);
    delete head;
}

void Game::FreeAfter(GameNode* node) {
    GameNode* p = node->next;
    node->next = nullptr;
    while (p != nullptr) {
        GameNode* next = p->next;
        delete[] p->move;
        delete p;
        p = next;
        moveCount--;
    }
}

void Game::InitGame(int* board, TPlayer side) {
    initialSide = side;
    Flush();
    for (int i = 0; i < BOARD_SIZE; i++) initialBoard[i] = board[i];
}

void Game::Flush() {
    FreeAfter(head);
    current = head;
    moveCount = 0;
    position = 0;
}

void Game::AddMove(int* move) {
    FreeAfter(current);
    int* copy = new int[MoveLength(move) + 1];
    CopyMove(copy, move);
    moveCount++;
    position = moveCount;
    current->next = new GameNode{copy, nullptr};
    current = current->next;
}

void Game::GoTo(int n, int* board, TPlayer* side) {
    if (n < 0 || n > moveCount) return;
    *side = initialSide;
    for (int i = 0; i < BOARD_SIZE; i++) board[i] = initialBoard[i];
    current = head;
    position = 0;
    while (position < n) {
        current = current->next;
        ApplyMove(current->move, board);
        *side = Other(*side);
        position++;
    }
}

// Both clamp in a wider type, so that no k can overflow the target.
void Game::Forward(int k, int* board, TPlayer* side) {
    long long target = static_cast<long long>(position) + k;
    if (target > moveCount) target = moveCount;
    if (target < 0) return;
    GoTo(static_cast<int>(target), board, side);
}

void Game::TakeBack(int k, int* board, TPlayer* side) {
    long long target = static_cast<long long>(position) - k;
    if (target < 0) target = 0;
    if (target > moveCount) return;
    GoTo(static_cast<int>(target), board, side);
}
