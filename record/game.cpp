#include "record/game.h"

#include <cassert>

#include "core/movegen.h"
#include "core/position.h"

namespace {

// Only a move on the board's squares is replayed: anything else would write over the frame.
bool OnTheBoard(const int* move) {
    int n = 0;
    for (; move[n] != 0; n++)
        if (!IsPlayableSquare(move[n])) return false;
    return n >= 2;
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
    assert(moveCount >= 0);
}

void Game::InitGame(const int* board, TPlayer side) {
    initialSide = side;
    Flush();
    CopyBoard(initialBoard, board);
}

void Game::Flush() {
    FreeAfter(head);
    current = head;
    moveCount = 0;
    position = 0;
}

void Game::AddMove(int* move) {
    assert(position >= 0 && position <= moveCount);
    FreeAfter(current);
    assert(moveCount == position);
    int* copy = new int[MoveLength(move) + 1];
    CopyMove(copy, move);
    moveCount++;
    position = moveCount;
    current->next = new GameNode{copy, nullptr};
    current = current->next;
}

void Game::GoTo(int n, int* board, TPlayer* side) {
    if (n < 0 || n > moveCount) return;
    TPosition at;
    at.Set(initialBoard, initialSide);
    current = head;
    position = 0;
    while (position < n) {
        current = current->next;
        assert(current != nullptr && current->move != nullptr);
        if (OnTheBoard(current->move))
            at.Play(current->move);
        else
            at.Turn = Other(at.Turn);  // a damaged move is skipped, its turn still passes
        position++;
    }
    assert(position <= moveCount);
    CopyBoard(board, at.Board);
    *side = at.Turn;
}

// Both clamp in a wider type, so that no k can overflow the target.
void Game::Forward(int k, int* board, TPlayer* side) {
    assert(position >= 0 && position <= moveCount);
    long long target = static_cast<long long>(position) + k;
    if (target > moveCount) target = moveCount;
    if (target < 0) return;
    GoTo(static_cast<int>(target), board, side);
}

void Game::TakeBack(int k, int* board, TPlayer* side) {
    assert(position >= 0 && position <= moveCount);
    long long target = static_cast<long long>(position) - k;
    if (target < 0) target = 0;
    if (target > moveCount) return;
    GoTo(static_cast<int>(target), board, side);
}
