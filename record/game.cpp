#include "game.h"

namespace {

// The move rule of the generator: the piece on the first square ends on the last, crowned
// on a back row; every listed square is emptied. A move that names a square outside the
// board array is not applied at all.
void ApplyMove(const int* move, int* board) {
    int n = 0;
    for (; move[n] != 0; n++)
        if (move[n] < 0 || move[n] >= BOARD_SIZE) return;
    if (n == 0) return;
    int p = board[move[0]];
    for (int i = 0; i < n; i++) board[move[i]] = EMPTY;
    const int d = move[n - 1];
    if ((d < 14 || d > 40) && p > 1) p -= 2;
    board[d] = p;
}

}  // namespace

Game::Game() : initialSide(BLACK), head(new GameNode{nullptr, nullptr}), moveCount(0), position(0) {
    // A fresh record stands for a new game until it is given a position.
    for (int i = 0; i < BOARD_SIZE; i++) initialBoard[i] = BORDER;
    for (int i = 10; i <= 44; i++) initialBoard[i] = i <= 22 ? WMAN : i >= 32 ? BMAN : EMPTY;
    initialBoard[18] = initialBoard[27] = initialBoard[36] = BORDER;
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
    int n = 0;
    while (move[n] != 0) n++;
    int* copy = new int[n + 1];
    for (int i = 0; i <= n; i++) copy[i] = move[i];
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
