// The analysis of a search in the words of the analysis pane.
#include "gui/analysis.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/movetext.h"
#include "egdb/slicefile.h"
#include "gui/game_status.h"

namespace {

// Turns what a search reports into a TAnalysis, and a TAnalysis into text for the pane and for
// speech. Reports come in either as structured figures with a line of moves or as a progress text,
// which is picked apart by its labels. The result at the end of the search overwrites what the
// reports left. Scores are kept from the mover's side throughout and are turned to the viewer's
// only when they are worded. Nothing is shared between calls except the TAnalysis the caller
// passes, so guarding it against other threads is the caller's task.
const char* Side(TPlayer side) {
    return side == BLACK ? "Black" : "White";
}

// "11-15", "15x24x31": digits with dashes or crosses between them.
bool IsMoveToken(const std::string& token) {
    // Both ends must be digits, which refuses "11-" and "9-14(3/7)".
    if (token.empty() || !std::isdigit(static_cast<unsigned char>(token.front())) ||
        !std::isdigit(static_cast<unsigned char>(token.back())))
        return false;
    bool joined = false;
    for (const char c : token) {
        if (c == '-' || c == 'x')
            joined = true;
        else if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    // Without a dash or cross a bare number such as "35" is no move. A time such as "0.52" has
    // already failed at its point, which is what ends a line of moves in a progress text.
    return joined;
}

// A score as the engines write it after "Score=": a number, "win in N" or "lose in N". Moves
// past it; false when none is there.
bool ReadScore(const char*& at, int& score) {
    if (std::strncmp(at, "win in ", 7) == 0 || std::strncmp(at, "lose in ", 8) == 0) {
        const bool win = at[0] == 'w';
        at += win ? 7 : 8;
        char* end = nullptr;
        const long plies = std::strtol(at, &end, 10);
        if (end == at) return false;
        at = end;
        // Puts a distance on the same scale as other scores, nearer ends being further from zero:
        // "win in 23" becomes 9978 and "lose in 12" becomes -9989.
        score = win ? 10001 - int(plies) : int(plies) - 10001;
        return true;
    }
    char* end = nullptr;
    const long value = std::strtol(at, &end, 10);
    // strtol leaves end at the start when it finds no digits; that tells a missing number from a
    // true 0.
    if (end == at) return false;
    at = end;
    score = int(value);
    return true;
}

// Gives an empty string at the end of the text, which IsMoveToken refuses, so the loop over a
// line's moves ends there too.
std::string NextToken(const char*& at) {
    while (*at == ' ') at++;
    const char* start = at;
    while (*at != 0 && *at != ' ') at++;
    return std::string(start, at);
}

// Each counter is looked for on its own, and one that is absent keeps its earlier value.
void ReadCounters(TAnalysis& analysis, const char* text) {
    if (const char* d = std::strstr(text, "Depth:")) {
        int depth = 0, sel = 0;
        // One number is enough: "Depth:7" gives a selective depth of 0, which AnalysisLines leaves
        // out.
        if (std::sscanf(d, "Depth:%d/%d", &depth, &sel) >= 1) {
            analysis.depth = depth;
            analysis.selDepth = sel;
        }
    }
    if (const char* n = std::strstr(text, "Nodes:")) analysis.nodes = std::atoll(n + 6);
    if (const char* sec = std::strstr(text, " sec")) {
        // The time stands before its unit, so this walks back from " sec" to the blank in front of
        // the number. The number must then end exactly at " sec" to count; "0.52 sec" gives 520
        // ms.
        const char* start = sec;
        while (start > text && start[-1] != ' ') start--;
        char* end = nullptr;
        const double seconds = std::strtod(start, &end);
        if (end == sec) analysis.timeMs = int(seconds * 1000.0 + 0.5);
    }
}

std::string WithSign(int centimen) {
    char text[32];
    // The sign is written apart from the digits because -35 / 100 is 0 in whole numbers and would
    // lose its minus: -35 must give "-0.35".
    const int a = centimen < 0 ? -centimen : centimen;
    std::snprintf(text, sizeof text, "%s%d.%02d",
                  centimen > 0   ? "+"
                  : centimen < 0 ? "-"
                                 : "",
                  a / 100, a % 100);
    return text;
}

// The moves of a line, blank-separated.
std::string LineText(const int (*line)[MOVE_BUFFER_LENGTH], int length) {
    // A length of 0 gives an empty text, on which TakeResult relies to fall back to the move
    // alone.
    std::string text;
    for (int i = 0; i < length; i++) text += (i > 0 ? " " : "") + FullMoveText(line[i]);
    return text;
}

// A search's figures, from its progress or its result: both carry the same fields.
template <class TReport>
void TakeFigures(TAnalysis& analysis, const TReport& report) {
    analysis.hasScore = true;
    analysis.score = report.score;
    analysis.depth = report.depth;
    analysis.selDepth = report.selDepth;
    analysis.nodes = report.nodes;
    analysis.timeMs = report.timeMs;
}

}  // namespace

TPlayer AnalysisViewer(TPlayer mover, bool hint, int playMode) {
    if (hint) return mover;
    if (playMode == AutoPlay) return BLACK;
    return Other(mover);
}

// Everything that can fail is checked before the first field is written, so a refused text leaves
// the analysis untouched.
bool TakeProgressText(TAnalysis& analysis, const char* text) {
    if (text == nullptr) return false;
    if (std::strncmp(text, "Best ", 5) == 0) {
        // The classic's: its best move so far, its score and the iteration.
        const char* at = text + 5;
        const char* open = std::strchr(at, '(');
        const char* score = std::strstr(text, "Score=");
        if (open == nullptr || score == nullptr) return false;
        // The move ends at the bracket of its counter: "Best 11-15(1/7) Score=35" gives "11-15".
        const std::string best(at, open);
        if (!IsMoveToken(best)) return false;
        at = score + 6;
        int value = 0;
        if (!ReadScore(at, value)) return false;
        analysis.line = best;
        analysis.score = value;
        analysis.hasScore = true;
        ReadCounters(analysis, text);
        return true;
    }
    if (std::strncmp(text, "Depth:", 6) == 0) {
        // The strong engine's iteration: its score and whole line.
        const char* score = std::strstr(text, "Score=");
        if (score == nullptr) return false;
        const char* at = score + 6;
        int value = 0;
        if (!ReadScore(at, value)) return false;
        std::string line;
        // Stops at the first token that is not a move, normally the time after the line.
        for (std::string token = NextToken(at); IsMoveToken(token); token = NextToken(at))
            line += (line.empty() ? "" : " ") + token;
        analysis.line = line;
        analysis.score = value;
        analysis.hasScore = true;
        ReadCounters(analysis, text);
        return true;
    }
    return false;
}

void TakeProgress(TAnalysis& analysis, const TSearchProgress& progress) {
    // Without a structured line the text is the only source. Its result is ignored, since a text
    // of neither kind changes nothing.
    if (progress.engine != TEngineKind::Strong || progress.line == nullptr) {
        TakeProgressText(analysis, progress.text);
        return;
    }
    TakeFigures(analysis, progress);
    analysis.line = LineText(progress.line, progress.lineLength);
}

void TakeResult(TAnalysis& analysis, const TSearchResult& result) {
    // Without a move the figures of the last progress report stay.
    if (!result.hasMove) return;
    std::string line = LineText(result.line, result.lineLength);
    if (line.empty()) line = FullMoveText(result.move);
    analysis.line = line;
    // An only move is played without a search: it has no score or depth of its own.
    if (result.onlyMove) {
        analysis.hasScore = false;
        analysis.depth = analysis.selDepth = 0;
        analysis.nodes = 0;
        analysis.timeMs = -1;
        return;
    }
    TakeFigures(analysis, result);
}

namespace {

// The databases keep only the long roads to a conversion; 0 where not kept.
std::string ToConversion(int distance) {
    if (distance <= 0) return "";
    return ", " + std::to_string(distance) + (distance == 1 ? " ply" : " plies") + " to conversion";
}

}  // namespace

std::string DatabaseText(int value, int distance, TPlayer toMove) {
    switch (value) {
        case EGDB_DRAW:
            return "draw";
        case EGDB_WIN:
            return std::string(Side(toMove)) + " wins" + ToConversion(distance);
        case EGDB_LOSS:
            return std::string(Side(toMove)) + " loses" + ToConversion(distance);
        default:
            return "";
    }
}

std::string ScoreText(int score, TPlayer mover, TPlayer viewer) {
    // The score is the mover's, so it changes sign for the other side: 35 for White reads "-0.35"
    // to Black.
    const int own = mover == viewer ? score : -score;
    // Wins and losses are taken out first; WithSign would show a score of 9978 as "+99.78".
    if (own > SEARCH_WIN_THRESHOLD) return "win in " + std::to_string(PliesToEnd(own));
    if (own < -SEARCH_WIN_THRESHOLD) return "loss in " + std::to_string(PliesToEnd(own));
    return WithSign(own);
}

std::vector<std::string> AnalysisLines(const TAnalysis& a) {
    std::vector<std::string> lines;
    const std::string mover = Side(a.mover);
    // The heading is always present; the lines after it appear only when their value is known.
    if (a.searching)
        lines.push_back(a.hint ? "Hint: searching for " + mover
                               : "Thinking: " + mover + " to move");
    else if (!a.line.empty())
        lines.push_back(std::string(a.hint ? "Hint" : "Last search") + ": " + mover + " to move");
    else
        lines.push_back("No search yet");
    if (a.hasScore)
        lines.push_back("Evaluation for " + std::string(Side(a.viewer)) + ": " +
                        ScoreText(a.score, a.mover, a.viewer));
    if (a.depth > 0)
        lines.push_back("Depth: " + std::to_string(a.depth) +
                        (a.selDepth > 0 ? "/" + std::to_string(a.selDepth) : ""));
    if (!a.line.empty()) lines.push_back("Best line: " + a.line);
    // A time of 0 would divide by zero and -1 means unknown, so both leave the line out.
    // Multiplying first keeps short searches exact enough: 300 nodes in 520 ms give 576, where
    // dividing first would give 0.
    if (a.timeMs > 0 && a.nodes > 0)
        lines.push_back("Speed: " + std::to_string(a.nodes * 1000 / a.timeMs) + " nodes/s");
    if (!a.database.empty()) lines.push_back("Databases: " + a.database);
    return lines;
}

std::string AnalysisSpeech(const TAnalysis& a) {
    std::string text;
    // The line decides whether there is an analysis: an only move has one but no score, and is
    // then read without an evaluation.
    if (a.line.empty()) {
        text = "no analysis yet";
    } else {
        if (a.hasScore)
            text = "evaluation for " + std::string(a.viewer == BLACK ? "black" : "white") + " " +
                   ScoreText(a.score, a.mover, a.viewer) + "; ";
        text += "best line " + a.line;
    }
    if (!a.database.empty()) text += "; databases: " + a.database;
    return text;
}
