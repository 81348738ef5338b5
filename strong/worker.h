#pragma once

#include <atomic>
#include <cstdint>

#include "strong/accumulator_stack.h"
#include "strong/bitmove.h"
#include "strong/bitposition.h"
#include "strong/evaluation.h"
#include "strong/ordering.h"
#include "strong/search.h"
#include "strong/table.h"
#include "strong/timing.h"

// One search thread of the strong engine and what all of them share. Every thread searches
// the same root to its own depths, meeting the others only in the table (lazy SMP); the first
// thread also keeps the clock, the limits and the reports.

namespace strong {

constexpr int kWinScore = 10000;
// Beyond this a score is a counted win or loss.
constexpr int kWinThreshold = 9500;
// Database results lie between this and the counted wins, so that a won ending beats any
// material edge; like the counted wins they are kept in the table relative to the node.
constexpr int kDatabaseBandLow = 7000;
constexpr int kInfinite = 10001;

struct SharedSearch {
    TranspositionTable* table = nullptr;
    Position root{};
    MoveList rootMoves{};
    // The game before the root, oldest first, and how many of its last plies were reversible.
    uint64_t history[kMaxGamePlies];
    int historyCount = 0;
    int historyReversible = 0;
    Limits limits{};
    int maxDepth = 0;
    TimeBudget budget{};
    Stopwatch clock{};
    const std::atomic<bool>* externalStop = nullptr;
    std::atomic<bool> stop{false};
    ProgressFn progress = nullptr;
    void* context = nullptr;
    int egdbPieces = 0;
    const EvalWeights* weights = &DefaultWeights();
    int variant = 0;  // for trying a change of the search against the search without it
    // Every thread's node count, for the limits and the totals.
    class Worker* const* workers = nullptr;
    int workerCount = 0;

    long long TotalNodes() const;
};

class Worker {
  public:
    Worker(int number, SharedSearch& all) : id(number), shared(all) {}
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // A new game: nothing learnt is kept.
    void Clear();
    // Iterative deepening from shared.root until the limits or the stop; the first thread
    // fills result.
    void Run();

    std::atomic<long long> nodes{0};
    Result result;

  private:
    struct RootMove {
        Move move;
        int index;  // in the generator's list of the root
        int score;
        int previousScore;
        int pvLength;
        Move pv[kMaxPly];
    };
    struct Frame {
        Move move;  // the move that led to the next ply
        bool hasMove;
        Move killers[2];
        int eval;
        int reversible;  // plies since a capture or a man's move, this position included
    };

    void StartSearch();
    int SearchRoot(int alpha, int beta, int depth);
    int AlphaBeta(const Position& p, int alpha, int beta, int depth, int ply, bool pvNode,
                  bool cutNode);
    // The game's rules that end it in a draw: a position repeated from the path or the game,
    // or the quiet plies run out.
    bool IsDrawByRule(const Position& p, int ply) const;
    int ProbeDatabases(const Position& p, int ply, bool& known);
    // The static score of p, the position at ply: the network's when one is loaded, else the
    // hand evaluation's.
    int StaticEval(const Position& p, int ply);
    void PushKey(int ply, const Position& child, const Position& parent, const Move& m);
    void OrderMoves(const Position& p, const MoveList& list, int ttIndex, int ply, int* order,
                    int* scores) const;
    void RewardQuiet(const Position& p, int ply, const Move& m, int depth, const MoveList& list,
                     const int* tried, int triedCount);
    void CountNode();
    void CheckLimits();
    void Report(int depth, int score);
    bool Stopped() const { return stopped; }

    const int id;
    SharedSearch& shared;
    bool stopped = false;
    int rootDepth = 0;
    // The databases' plan level of the root (0 outside them), which database wins count down from.
    int rootLevel = 0;
    int selDepth = 0;
    int completedDepth = 0;
    // A root move other than the first beat it in the current iteration.
    bool newBestInIteration = false;
    long long pollNodes = 0;
    RootMove rootMoves[kMaxMoves];
    int rootMoveCount = 0;
    MoveHistory history;
    // The network's first layer along the path; used when a network is loaded.
    AccumulatorStack nets{kMaxPly + 8};
    bool useNet = false;
    // Static scores of the search's positions by key: the same positions come back often by
    // other orders of moves, and the cache is far cheaper than the network. Each slot is the
    // key's upper 48 bits and the score; every search starts it empty.
    static constexpr int kEvalCacheBits = 16;
    uint64_t evalCache[1 << kEvalCacheBits];
    // The keys of the game and of the path from the root: the root at keyBase.
    uint64_t keys[kMaxGamePlies + kMaxPly + 8];
    int keyBase = 0;
    Frame stack[kMaxPly + 8];
    Move pv[kMaxPly + 2][kMaxPly + 2];
    int pvLength[kMaxPly + 2];
};

}  // namespace strong
