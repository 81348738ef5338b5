#pragma once

#include <cassert>
#include <cstring>

#include "core/board.h"
#include "core/move.h"

// The one place where a move changes a board. Every listed square (origin, captured squares,
// landing squares) is emptied and the mover stands on the last, crowned on a back row; the
// captured pieces go with their squares. A saved make keeps each listed square's content in
// move order, one entry per square, so that the move can be taken back.

inline void CopyBoard(int* to, const int* from) {
    std::memcpy(to, from, sizeof(int) * BOARD_SIZE);
}

// Every entry BORDER but the 32 squares, which are EMPTY.
inline void ClearBoard(int* board) {
    for (int i = 0; i < BOARD_SIZE; i++) board[i] = IsPlayableSquare(i) ? EMPTY : BORDER;
}

// Told of every piece a move lifts off the board and of the piece it puts down; a searcher
// keeps its material summary in step this way. The plain make has no one to tell.
struct TNoPieceWatch {
    void Lifted(int, int) {}
    void Put(int, int) {}
};

namespace position_detail {

// Inlined into each caller (as MakeSavedMove is), so that a searcher's make is one function
// with its watch, as short as the loop it replaces.
template <bool Save, class TWatch>
[[gnu::always_inline]] inline void Apply(int* board, const int* move, int* saved, TWatch& watch) {
    assert(move[0] != 0 && move[1] != 0);
    const int piece = board[move[0]];
    assert(IsPiece(piece));
    int i = 0;
    for (; move[i] != 0; i++) {
        const int s = move[i];
        assert(IsPlayableSquare(s));
        const int c = board[s];
        if (IsPiece(c)) watch.Lifted(c, s);
        if constexpr (Save) saved[i] = c;
        board[s] = EMPTY;
    }
    const int d = move[i - 1];
    const int p = PieceAfterMove(piece, d);
    board[d] = p;
    watch.Put(p, d);
}

}  // namespace position_detail

// Plays the move on the board.
inline void PlayMove(int* board, const int* move) {
    TNoPieceWatch none;
    position_detail::Apply<false>(board, move, nullptr, none);
}

// Plays the move, keeping in saved (room for one entry per square of the move) what it covered.
template <class TWatch = TNoPieceWatch>
[[gnu::always_inline]] inline void MakeSavedMove(int* board, const int* move, int* saved,
                                                 TWatch&& watch = TWatch{}) {
    position_detail::Apply<true>(board, move, saved, watch);
}

// Takes back a saved make. Backwards, so that a square listed twice (a king's capture ending
// on its origin) gets back what it held before the move.
inline void UndoSavedMove(int* board, const int* move, const int* saved) {
    for (int i = MoveLength(move) - 1; i >= 0; i--) board[move[i]] = saved[i];
}

// A board with the side to move: what a game, a search root or a tool passes around.
struct TPosition {
    int Board[BOARD_SIZE];
    TPlayer Turn;

    // Plays the move and passes the turn.
    void Play(const int* move) {
        PlayMove(Board, move);
        Turn = Other(Turn);
    }
    // Takes the board (55 entries) and the side to move from elsewhere.
    void Set(const int* board, TPlayer turn) {
        CopyBoard(Board, board);
        Turn = turn;
    }
};
