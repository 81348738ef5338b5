#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "engine/search.h"
#include "record/pdn.h"

// The engine's view of every move of a game: each position searched, the move played
// scored against the engine's choice, and marks for the moves that lose too much.

struct TAnalysisLimits {
    int moveTimeMs = 1000;  // per position, when depth is 0
    int depth = 0;          // nominal iteration depth in plies; 0 for the time
    TEngineKind engine = TEngineKind::Classic;
};

// Score lost by a move (the best move's score less the played move's, a man being 100) from
// which it is marked; a win counts as 1000.
struct TMarkThresholds {
    int inaccuracy = 40;  // ?!
    int mistake = 90;     // ?
    int blunder = 200;    // ??
};

struct TMoveAnalysis {
    int before = 0;         // the position's score for the side to move, as the engine plays it
    int after = 0;          // the position's score after the move played, for the same side
    bool only = false;      // the move played was the only legal one
    std::vector<int> best;  // the engine's move, zero-terminated
    std::vector<std::string> line;  // its line, the move first, in full notation; kept only
                                    // where the engine's move is better by the inaccuracy
    int loss = 0;                   // before - after, each clamped to the win's 1000; >= 0
    const char* mark = "";          // "", "?!", "?" or "??"
};

struct TGameAnalysis {
    std::vector<TMoveAnalysis> moves;  // one per move of the main line
    int marks[2][3] = {};              // [side][?!, ?, ??]
};

// Called after each position searched, with the number of the move it comes before (from 1;
// the game's move count for the last position) and the game's move count.
using TAnalysisProgress = std::function<void(int move, int moves)>;

// Positions a game needs searched (those whose side to move has more than one move, and the
// last position when it has moves).
int PositionsToSearch(const TPdnGame& game);

// Searches the game. Stops early, returning false, when stop becomes true.
bool AnalyseGame(const TPdnGame& game, const TAnalysisLimits& limits,
                 const TMarkThresholds& thresholds, const std::atomic<bool>& stop,
                 const TAnalysisProgress& progress, TGameAnalysis& analysis);

// Judges a move that is not the engine's, from its before and after: its loss and mark, and
// the engine's line dropped unless the engine's move scores better by at least the
// inaccuracy (a move the engine merely ranks first is no advice). Returns the mark's level,
// 0 for ?!, 1 for ? and 2 for ??, or -1 for none.
int JudgeMove(TMoveAnalysis& move, const TMarkThresholds& thresholds);

// The comment after a move: its score for the mover, "only move", and the engine's move, its
// score and its line where the line was kept: "{-0.12, best 15-18 +0.40: 15-18 26-22}".
std::string MoveComment(const TMoveAnalysis& move);

// The game with its analysis: a mark after each marked move that has none of its own, a
// comment after every move (MoveComment), and a summary comment before the first move. settings
// says how it was searched, e.g. "100 ms a move".
TPdnGame AnnotatedGame(const TPdnGame& game, const TGameAnalysis& analysis,
                       const std::string& settings);

// A score for people: "+0.35" (men), "win in 7" or "lose in 4" (plies to the end of the game
// with best play), "won" or "lost" when the game is over.
std::string ScoreText(int score);

// A score clamped to +-1000, a win or loss at the edge.
int ClampedScore(int score);
