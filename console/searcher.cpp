/*
 * Picks the computer's move by searching the game tree to a set depth and scoring the leaves by
 * material. Scores are from the view of the side to move, so each level negates what its child
 * returns. The board is changed in place: each move is made, searched and undone before the next.
 * Every ply has its own move list and undo buffer, and the result points into the root list, so it
 * is copied out at the end.
 */
#include "console/searcher.h"

#include <cstdio>
#include <cstdlib>

#include "core/notation.h"
#include "core/position.h"

class TSearcher TSearcher;

// An undo buffer holds one saved square per entry of a listed move.
static_assert(MOVE_BUFFER_LENGTH <= MAX_MOVE_LENGTH, "undo buffers shorter than a stored move");

int Evaluation(int* board, TPlayer player) {
    int count[4] = {0, 0, 0, 0};  // indexed by piece code: wk, bk, wm, bm
    for (int s = 10; s <= 44; s++)
        if (IsPiece(board[s])) count[board[s]]++;
    const int wk = count[WKING], bk = count[BKING], wm = count[WMAN], bm = count[BMAN];

    int g = 0;
    // g is from Black's view. A side with men on both guard squares gets the bonus while the
    // opponent has more than one man.
    if (board[10] == WMAN && board[12] == WMAN && bm > 1) g -= BACKRANK;
    if (board[44] == BMAN && board[42] == BMAN && wm > 1) g += BACKRANK;

    // The sum of both values is a divisor, so the board must hold a piece; AlphaBeta evaluates
    // only when the side to move has a move.
    const int b = KING * bk + CHECKER * bm;
    const int w = KING * wk + CHECKER * wm;
    // The product reaches 200 * 1560, so it needs at least 32 bits.
    const long t = 200L * (b - w) / (b + w);
    // The ratio favours trades by the side ahead: two men against one give 100 + 66, twelve
    // against eleven only 100 + 8.
    const int s = (b - w) + int(t) + g;
    return player == BLACK ? s : -s;
}

TSearcher::TSearcher() : maxPly(0), searchDepth(0), moveInfoStr{}, evals(0), nodes(0) {
    for (int i = 0; i < MAX_DEPTH; i++) undoBuffers[i] = new int[MAX_MOVE_LENGTH];
}

TSearcher::~TSearcher() {
    for (int i = 0; i < MAX_DEPTH; i++) delete[] undoBuffers[i];
}

bool TSearcher::IsWinOrLoseMove(int score) {
    return std::abs(score) > 9500;
}

bool TSearcher::IsOnlyMove(TMoveInfo& info, int* board, TPlayer player) {
    TMoveGenerator.MakeMoveList(board, player, &moveLists[0]);
    if (moveLists[0].NumMoves != 1) return false;
    info.move = moveLists[0].Moves[0];
    return true;
}

TMoveInfo TSearcher::AlphaBeta0(int* board, int depth, TPlayer player) {
    TMoveList& list = moveLists[0];
    TMoveGenerator.MakeMoveList(board, player, &list);
    int alpha = -INFINITY, best = -INFINITY, bestIndex = 0;
    // A score of INFINITY is an immediate win, which no other move can beat, so the loop stops
    // there.
    for (int i = 0; i < list.NumMoves && best < INFINITY; i++) {
        MakeMove(board, list.Moves[i], undoBuffers[0]);
        const int v = -AlphaBeta(board, depth - 1, Other(player), -INFINITY, -alpha, 1);
        UndoMove(board, list.Moves[i], undoBuffers[0]);
        if (v > best) {
            best = v;
            bestIndex = i;
            if (v > alpha) alpha = v;
        }
    }
    return TMoveInfo{best, list.Moves[bestIndex]};
}

int TSearcher::AlphaBeta(int* board, int depth, TPlayer player, int alpha, int beta, int ply) {
    nodes++;
    if (ply > maxPly) maxPly = ply;
    TMoveList& list = moveLists[ply];
    TMoveGenerator.MakeMoveList(board, player, &list);
    // Having no move loses. Adding ply makes a later loss score higher, -10000 at ply 1 but -9998
    // at ply 3, so the winner prefers the quicker win.
    if (list.NumMoves == 0) return ply - (INFINITY + 1);
    // A compulsory capture at the horizon gets one more ply; the child arrives at depth 0 again
    // and can be extended in turn.
    if (depth <= 0 && list.IsCapture) depth++;
    // The ply bound keeps every node within the per-ply lists, however long the captures run.
    if (depth <= 0 || ply > MAX_DEPTH - 2) {
        evals++;
        return Evaluation(board, player);
    }
    int best = -INFINITY;
    for (int i = 0; i < list.NumMoves && best < beta; i++) {
        MakeMove(board, list.Moves[i], undoBuffers[ply]);
        const int v = -AlphaBeta(board, depth - 1, Other(player), -beta, -alpha, ply + 1);
        UndoMove(board, list.Moves[i], undoBuffers[ply]);
        if (v > best) {
            best = v;
            if (v > alpha) alpha = v;
        }
    }
    return best;
}

void TSearcher::MakeMove(int* board, int* move, int* saved) {
    MakeSavedMove(board, move, saved);
}

void TSearcher::UndoMove(int* board, int* move, int* saved) {
    UndoSavedMove(board, move, saved);
}

// The global scope qualifier keeps this from calling itself.
void TSearcher::CopyMove(int* dst, int* src) {
    ::CopyMove(dst, src);
}

void TSearcher::PrintMoveInfo(const TMoveInfo& info, bool onlyMove) {
    char text[32];
    MoveToStr(info.move, text);
    if (onlyMove) {
        std::snprintf(moveInfoStr, sizeof moveInfoStr, "%s only move", text);
        return;
    }
    char score[32];
    // The distance is recovered from the score: 9998 prints as win in 2, and -9999 as lose in 1.
    if (IsWinOrLoseMove(info.score) && info.score < 0)
        std::snprintf(score, sizeof score, "lose in %d", info.score + INFINITY);
    else if (IsWinOrLoseMove(info.score))
        std::snprintf(score, sizeof score, "win in %d", INFINITY - info.score);
    else
        std::snprintf(score, sizeof score, "%d", info.score);
    std::snprintf(moveInfoStr, sizeof moveInfoStr,
                  "%s  Score=%s  Depth:%d/%d   Evals:%ld  Nodes:%ld", text, score, searchDepth,
                  maxPly, evals, nodes);
}

void TSearcher::GetComputerMove(int* board, TPlayer player, int* moveOut) {
    maxPly = 0;
    evals = 0;
    nodes = 0;
    TMoveInfo info{0, nullptr};
    // A forced move is played without a search, so the counters stay at 0.
    if (IsOnlyMove(info, board, player)) {
        PrintMoveInfo(info, true);
    } else {
        info = AlphaBeta0(board, searchDepth, player);
        PrintMoveInfo(info, false);
    }
    CopyMove(moveOut, info.move);
}

int TSearcher::SquareToNotation(int square) {
    return PublicSquare(square);
}

char* TSearcher::MoveToStr(int* move, char* out) {
    return FormatMove(move, out);
}
