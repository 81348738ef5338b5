#pragma once

#include "core/board.h"
#include "core/movegen.h"
#include "engine/capacity.h"
#include "engine/evaluation.h"
#include "engine/host.h"
#include "engine/killers.h"

class TSearchThreads;

// Result of a root search.
struct TMoveInfo {
    int score;         // for the side to move at the root
    int* move;         // inside the root move list, valid until it is filled again
    bool interrupted;  // cut off by a stop request
    float seconds;     // from startTime to the end of the search
};

// Depth (tenths of a ply) added at a node with exactly one legal move.
inline constexpr int AUTOMATIC_SEARCH_DEEPENING = 1;
// Depth added to the first move of a node found in the table with more than 6 moves.
inline constexpr int SINGULAR_EXTENSION = 2;
// True while no iteration of the current computer move has reached ply 7.
extern bool FirstIteration;

// The levels of the Level menu and their time limits in seconds.
struct TLevel {
    const char* Name;
    int TimeLimit;
};
inline constexpr int LEVEL_COUNT = 8;
inline constexpr TLevel LEVELS[LEVEL_COUNT] = {
    {"Easy", 0},
    {" 2 Seconds/Move", 1},
    {" 5 Seconds/Move", 2},
    {"10 Seconds/Move", 5},
    {"15 Seconds/Move", 10},
    {"30 Seconds/Move", 15},
    {"60 Seconds/Move", 30},
    {"Infinite", 36000000},
};

// The searcher of the window program: plain alpha-beta, move ordering and the hash search
// with iterative deepening. Depths are in tenths of a ply; scores are negamax, -10000..10000,
// a side without a move at ply p scoring p - 10001.
class TSearcher {
  public:
    TSearcher();
    ~TSearcher();
    TSearcher(const TSearcher&) = delete;
    TSearcher& operator=(const TSearcher&) = delete;

    // Plain search.
    void MakeMoveAndMaterialEvaluation(int* board, int* move, int* saved, TMaterial& material);
    void UndoMove(int* board, int* move, int* saved);
    int AlphaBeta(int* board, int depth, TPlayer player, int alpha, int beta, int ply,
                  TMaterial material);
    TMoveInfo AlphaBeta0(int* board, int depth, TPlayer player);
    void PrintMoveInfo(const TMoveInfo& info, bool onlyMove);

    // Move ordering.
    void SortMoves(TMoveList& list, int* scores, int* index, int ply, int* board);
    bool SortMoves1(TMoveList& list, int* scores, int* index, int* board, int key1, int key2);
    void SortMoves0(TMoveList& list, int* scores, int* index);

    // Hash search. moveOut receives the chosen move, zero-terminated (at most 32 ints).
    void GetComputerMoveHash(int* board, TPlayer player, int* moveOut);
    TMoveInfo AlphaBetaHash0(int* board, int depth, TPlayer player, int upper, int lower);
    int AlphaBetaHash(int* board, int depth, TPlayer player, int alpha, int beta, int ply, int key1,
                      int key2, TMaterial material);
    void PrintIntermetdiateInfo(const TMoveInfo& best, int bestNumber, int nextNumber,
                                int* nextMove, int moveCount);
    // A helper searcher's part of a shared-table search: iterations on the root from firstDepth
    // until StopAll or a stop request is set, or the depth limit is done (which sets StopAll).
    // Prints nothing and leaves the move-ready flag alone.
    void HelperIterations(int* board, TPlayer player, int firstDepth);
    // Keeps info, with a copy of its move, as the last iteration completed.
    void KeepCompleted(const TMoveInfo& info);
    // Writes the move report of info, from the counters and iterDepth.
    void WriteReport(const TMoveInfo& info, bool rate);

    TMoveList moveLists[MAX_PLY];
    int* undoBuffers[MAX_PLY];  // 32 ints each
    int moveIndex[MAX_PLY][MOVES_PER_LIST];
    int moveScore[MAX_PLY][MOVES_PER_LIST];
    int rootScore[MOVES_PER_LIST];
    int pieceValue[5];
    int maxPly;
    int iterDepth;
    int captureExtension;
    char moveInfoStr[128];
    long startTime;  // clock reading in ms
    int timeLimit;   // seconds; new iterations start only before it has passed
    long long evals;
    long long nodes;

    // Set by the host at start-up (flags, progress text, clock).
    TEngineHost Host;
    // Deepest nominal iteration depth to run, in plies; 0 for no limit. The search ends at
    // whichever of this and timeLimit comes first; with the Infinite level's time limit a
    // depth-limited search thus does not depend on the clock.
    int maxIterDepth = 0;

    // The generator and killers this searcher uses: the program's own, or a helper's.
    class TMoveGenerator* Generator = &::TMoveGenerator;
    class TKillers* Killers = &::TKillers;
    bool* firstIteration = &::FirstIteration;
    // Helpers that search the same root on other threads, sharing the table; none by default.
    TSearchThreads* Pool = nullptr;
    // Set to end every searcher of a shared-table search.
    std::atomic<bool>* StopAll = nullptr;
    // The last iteration completed (0 for none) and its result. The move is kept by value:
    // the next iteration refills (and reorders) the root list the result pointed into.
    int completedDepth = 0;
    // Score of the move the last GetComputerMoveHash chose, for the side to move at its root
    // (0 for an only move, which is not searched).
    int resultScore = 0;
    TMoveInfo completedInfo{};
    int completedMove[MOVE_BUFFER_LENGTH] = {};

  private:
    bool StopRequested() const {
        return Host.StopRequest->load(std::memory_order_acquire) ||
               (StopAll != nullptr && StopAll->load(std::memory_order_acquire));
    }
    long Clock() const { return Host.ClockMs(); }
    float SecondsSinceStart() const {
        return float(static_cast<double>(Clock() - startTime) * 0.001);
    }
    int StaticEval(const TMaterial& material, TPlayer player, int* board) const {
        return material.GetPosEval(player, board) + material.GetMatEval(player);
    }
    // The summary a root search builds once: the board's pieces and the four double corners.
    static TMaterial RootMaterial(int* board) {
        TMaterial material;
        material.SetBoard(board);
        material.doubleCorners[0] = 14;
        material.doubleCorners[1] = 10;
        material.doubleCorners[2] = 44;
        material.doubleCorners[3] = 40;
        return material;
    }
};

extern class TSearcher TSearcher;
