#pragma once

#include <string>
#include <vector>

#include "core/board.h"
#include "engine/search.h"

// What the analysis pane shows of a search: the score, the depth, the line and the speed, as
// the search reports them, and what the databases say of the position on the board. No Qt.
struct TAnalysis {
    bool searching = false;  // a search runs now; else the figures are its last
    bool hint = false;       // the search is a hint's, which plays nothing
    TPlayer mover = BLACK;   // to move in the position searched
    TPlayer viewer = BLACK;  // the side the score is told for: the user's
    bool hasScore = false;
    int score = 0;  // for mover, as TSearchResult's: a man 100, a win beyond SEARCH_WIN_THRESHOLD
    int depth = 0;  // 0: not known yet
    int selDepth = 0;
    std::string line;  // the principal variation in notation, "11-15 23-19 8-11"
    long long nodes = 0;
    int timeMs = -1;  // -1: not known
    // The databases' word on the position on the board, for its side to move; empty when
    // they do not know it.
    std::string database;
};

// The side the score is told for while a search of mover's move runs: the user's. A hint is
// the user's own search; the computer searches against the user, except in auto play, where
// no one is and Black, who moves first, is taken.
TPlayer AnalysisViewer(TPlayer mover, bool hint, int playMode);

// Takes what a progress report carries into the analysis: the strong engine's figures and
// line, the classic's from its progress text ("Best 11-15(1/7) Score=35  Depth:7/12  9-14(3/7)
// 0.52 sec  Evals:… Nodes:…"), whose line is its best move so far. A text of neither kind
// leaves the analysis as it was.
void TakeProgress(TAnalysis& analysis, const TSearchProgress& progress);
// The same from a progress text alone, either engine's ("Depth:12/20  Score=35  11-15 23-19
// 0.52 sec  Nodes:…" for the strong one). False when the text is of neither kind.
bool TakeProgressText(TAnalysis& analysis, const char* text);
// The search's result at its end: score, depth, its whole line, nodes and time.
void TakeResult(TAnalysis& analysis, const TSearchResult& result);

// The databases' result (a TEgdbValue and its moves to conversion in plies, 0 where not kept)
// in words, for the side to move: "Black wins, 23 plies to conversion", "White wins", "draw",
// "White loses, 12 plies to conversion"; empty when unknown.
std::string DatabaseText(int value, int distance, TPlayer toMove);

// A score for the viewer: "+0.35", "-1.00", "0.00", "win in 23", "loss in 12".
std::string ScoreText(int score, TPlayer mover, TPlayer viewer);

// The pane's lines, in order: evaluation, depth, line, speed and databases, those known.
std::vector<std::string> AnalysisLines(const TAnalysis& analysis);
// What the key that reads the analysis says: the score and the best line, or that there is
// none yet.
std::string AnalysisSpeech(const TAnalysis& analysis);
