#pragma once

#include "core/board.h"
#include "core/movegen.h"

// Static score of the board for player: material, a trade-down term and the back-rank guards.
int Evaluation(int* board, TPlayer player);

// Result of a root search, from the point of view of the side to move at the root.
struct TMoveInfo {
    int score;
    int* move;  // points into the root move list; valid until the next search
};

// Fixed-depth alpha-beta over the material evaluation, extended by one ply while the side
// to move at the horizon must capture.
class TSearcher {
  public:
    TSearcher();
    ~TSearcher();
    TSearcher(const TSearcher&) = delete;
    TSearcher& operator=(const TSearcher&) = delete;

    void SetSearchDepth(int depth) { searchDepth = depth; }
    void GetComputerMove(int* board, TPlayer player, int* moveOut);
    char* GetMoveInfoStr() { return moveInfoStr; }
    bool IsWinOrLoseMove(int score);

    bool IsOnlyMove(TMoveInfo& info, int* board, TPlayer player);
    TMoveInfo AlphaBeta0(int* board, int depth, TPlayer player);
    int AlphaBeta(int* board, int depth, TPlayer player, int alpha, int beta, int ply);

    void MakeMove(int* board, int* move, int* saved);
    void UndoMove(int* board, int* move, int* saved);
    void CopyMove(int* dst, int* src);

    void PrintMoveInfo(const TMoveInfo& info, bool onlyMove);

    int SquareToNotation(int square);
    char* MoveToStr(int* move, char* out);

    // Counters of the last search, for callers that report or measure them.
    long Evals() const { return evals; }
    long Nodes() const { return nodes; }
    int MaxPly() const { return maxPly; }

  private:
    TMoveList moveLists[MAX_DEPTH];
    int* undoBuffers[MAX_DEPTH];
    int maxPly;
    int searchDepth;
    char moveInfoStr[128];
    long evals;
    long nodes;
};

// The program's one searcher bears its class's name.
extern class TSearcher TSearcher;
