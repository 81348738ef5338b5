#include "tools/analysis/analysis.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "core/movegen.h"
#include "core/movetext.h"
#include "core/position.h"
#include "core/threadstart.h"
#include "engine/searchconst.h"
#include "tools/search/thinking.h"

namespace {

// Longest line shown after the engine's move, in plies.
const int LINE_PLIES = 10;
// A won or lost position scores beyond this; it is drawn and weighed as this.
const int SCORE_EDGE = 1000;
// Forced moves followed at the end of a game before the position is searched anyway.
const int MAX_FORCED = 200;

// The game up to a position: the game's own start and the moves played to it.
struct TPlayed {
    const TPdnGame& game;
    std::vector<const int*> moves;

    TGameHistory History() const {
        return {game.initialBoard, game.initialSide, moves.data(), int(moves.size())};
    }
};

// One search of the position to the limits; stop (or the time) ends it as Force Move does,
// once a move is ready. False when the timer thread cannot be made or stop was set.
bool Search(const TPosition& position, const TPlayed& played, const TAnalysisLimits& limits,
            const std::atomic<bool>& stop, TSearchResult& result) {
    std::mutex mutex;
    std::condition_variable signal;
    bool done = false;
    const bool timed = limits.depth == 0;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(limits.moveTimeMs);
    std::thread watch;
    const bool started = StartThread(watch, [&] {
        std::unique_lock<std::mutex> lock(mutex);
        while (!done && !stop.load() && !(timed && std::chrono::steady_clock::now() >= deadline))
            signal.wait_for(lock, std::chrono::milliseconds(5));
        // Honoured once the search has a move; until then the request is made again.
        while (!done) {
            lock.unlock();
            if (MoveReady.load()) StopRequest.store(true);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            lock.lock();
        }
    });
    if (!started) {
        std::fputs("annotate: cannot start the search's timer thread\n", stderr);
        return false;
    }
    TSearchRequest request = ToolRequest(limits.engine, position);
    request.history = played.History();
    request.limits.levelTime = LevelTime(INFINITE_LEVEL);
    request.limits.depth = limits.depth;
    // The strong engine keeps the time itself (the watch above stops the classic).
    if (timed) request.limits.moveTimeMs = limits.moveTimeMs;
    MoveReady.store(false);
    RunSearch(request, result);
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    signal.notify_all();
    watch.join();
    return !stop.load();
}

int CountMoves(const int* position, TPlayer side, int* onlyMove = nullptr) {
    int board[BOARD_SIZE];
    CopyBoard(board, position);
    TMoveList list;
    TMoveGenerator.MakeMoveList(board, side, &list);
    if (onlyMove != nullptr && list.NumMoves == 1) CopyMove(onlyMove, list.Moves[0]);
    return list.NumMoves;
}

// The engine's line after its move: the classic's from its table's best moves.
std::vector<std::string> Line(const TPosition& at, TSearchResult& result) {
    CompleteLine(at, result, LINE_PLIES);
    std::vector<std::string> line;
    for (int i = 0; i < result.lineLength && i < LINE_PLIES; i++)
        line.push_back(FullMoveText(result.line[i]));
    return line;
}

// The score of the last position: lost at once without a move, else searched after the
// forced moves that lead on from it, turned back to its side to move.
bool ScoreOfLast(TPosition at, TPlayed& played, const TAnalysisLimits& limits,
                 const std::atomic<bool>& stop, TSearchResult& searched, int& score) {
    int sign = 1;
    std::vector<std::vector<int>> forcedMoves;
    forcedMoves.reserve(MAX_FORCED);
    int only[MOVE_BUFFER_LENGTH + 2];
    for (int forced = 0;; forced++) {
        const int n = CountMoves(at.Board, at.Turn, only);
        if (n == 0) {
            score = -sign * (INFINITE_SCORE + 1 - forced);
            return true;
        }
        if (n > 1 || forced == MAX_FORCED) break;
        forcedMoves.emplace_back(only, only + MoveLength(only) + 1);
        played.moves.push_back(forcedMoves.back().data());
        at.Play(only);
        sign = -sign;
    }
    if (!Search(at, played, limits, stop, searched)) return false;
    score = sign * searched.score;
    return true;
}

std::string Escaped(std::string text) {
    // A comment ends at the first closing brace.
    std::replace(text.begin(), text.end(), '}', ')');
    std::replace(text.begin(), text.end(), '{', '(');
    return text;
}

}  // namespace

int ClampedScore(int score) {
    return std::clamp(score, -SCORE_EDGE, SCORE_EDGE);
}

std::string ScoreText(int score) {
    // A side without a move p plies on scores p - 10001; the count is of plies.
    if (score > INFINITE_SCORE) return "won";
    if (score < -INFINITE_SCORE) return "lost";
    if (score > WIN_THRESHOLD) return "win in " + std::to_string(INFINITE_SCORE + 1 - score);
    if (score < -WIN_THRESHOLD) return "lose in " + std::to_string(INFINITE_SCORE + 1 + score);
    char text[32];
    std::snprintf(text, sizeof text, "%c%d.%02d", score < 0 ? '-' : '+', std::abs(score) / 100,
                  std::abs(score) % 100);
    return text;
}

int PositionsToSearch(const TPdnGame& game) {
    TPosition at;
    at.Set(game.initialBoard, game.initialSide);
    int count = 0;
    for (const std::vector<int>& m : game.moves) {
        if (CountMoves(at.Board, at.Turn) > 1) count++;
        at.Play(m.data());
    }
    return count + (CountMoves(at.Board, at.Turn) > 0 ? 1 : 0);
}

bool AnalyseGame(const TPdnGame& game, const TAnalysisLimits& limits,
                 const TMarkThresholds& thresholds, const std::atomic<bool>& stop,
                 const TAnalysisProgress& progress, TGameAnalysis& analysis) {
    const size_t n = game.moves.size();
    analysis = TGameAnalysis();
    analysis.moves.resize(n);
    if (!PrepareEngine(limits.engine)) {
        std::fputs("annotate: the strong engine cannot have its table or threads\n", stderr);
        return false;
    }
    ClearTables();
    TPlayed played{game, {}};
    TSearchResult result;

    // Each position before a move searched; a forced one scores as the next one does.
    TPosition at;
    at.Set(game.initialBoard, game.initialSide);
    std::vector<bool> searched(n, false);
    for (size_t i = 0; i < n; i++) {
        TMoveAnalysis& a = analysis.moves[i];
        int only[MOVE_BUFFER_LENGTH + 2];
        const int count = CountMoves(at.Board, at.Turn, only);
        if (count == 1) {
            a.only = true;
            a.best.assign(only, only + MoveLength(only) + 1);
        } else {
            if (!Search(at, played, limits, stop, result)) return false;
            a.before = result.score;
            a.best.assign(result.move, result.move + MoveLength(result.move) + 1);
            if (!SameMove(result.move, game.moves[i].data())) a.line = Line(at, result);
            searched[i] = true;
            if (progress) progress(int(i) + 1, int(n));
        }
        at.Play(game.moves[i].data());
        played.moves.push_back(game.moves[i].data());
    }
    int next = 0;
    if (!ScoreOfLast(at, played, limits, stop, result, next)) return false;
    if (progress && CountMoves(at.Board, at.Turn) > 0) progress(int(n), int(n));

    // From the end back: the score after a move is the next position's, turned round.
    for (size_t k = n; k-- > 0;) {
        TMoveAnalysis& a = analysis.moves[k];
        a.after = -next;
        if (!searched[k]) a.before = a.after;
        next = a.before;
        if (a.only || SameMove(a.best.data(), game.moves[k].data())) continue;
        const int level = JudgeMove(a, thresholds);
        const TPlayer mover = (k % 2 == 0) ? game.initialSide : Other(game.initialSide);
        if (level >= 0) analysis.marks[mover == BLACK ? 0 : 1][level]++;
    }
    return true;
}

int JudgeMove(TMoveAnalysis& a, const TMarkThresholds& thresholds) {
    a.loss = std::max(0, ClampedScore(a.before) - ClampedScore(a.after));
    int level = -1;
    if (a.loss >= thresholds.blunder)
        level = 2;
    else if (a.loss >= thresholds.mistake)
        level = 1;
    else if (a.loss >= thresholds.inaccuracy)
        level = 0;
    static const char* const MARKS[] = {"?!", "?", "??"};
    a.mark = level < 0 ? "" : MARKS[level];
    if (level < 0) a.line.clear();
    return level;
}

std::string MoveComment(const TMoveAnalysis& a) {
    std::string comment = "{" + ScoreText(a.after);
    if (a.only) comment += ", only move";
    if (!a.line.empty()) {
        comment += ", best " + a.line[0] + " " + ScoreText(a.before) + ":";
        for (const std::string& m : a.line) comment += " " + m;
    }
    return comment + "}";
}

TPdnGame AnnotatedGame(const TPdnGame& game, const TGameAnalysis& analysis,
                       const std::string& settings) {
    TPdnGame out = game;
    for (size_t i = 0; i < game.moves.size() && i < analysis.moves.size(); i++) {
        const TMoveAnalysis& a = analysis.moves[i];
        std::string& written = out.written[i];
        const bool ownMark = !written.empty() && (written.back() == '!' || written.back() == '?');
        if (*a.mark != '\0' && !ownMark) written += a.mark;
        out.notes[i + 1].insert(out.notes[i + 1].begin(), MoveComment(a));
    }
    auto player = [&game](const char* tag) {
        const std::string* name = game.Tag(tag);
        return name == nullptr || name->empty() || *name == "?" ? std::string()
                                                                : " (" + Escaped(*name) + ")";
    };
    auto counts = [&analysis](int side) {
        const int* m = analysis.marks[side];
        return std::to_string(m[0]) + " ?!, " + std::to_string(m[1]) + " ?, " +
               std::to_string(m[2]) + " ??";
    };
    const std::string summary = "{Annotated by quorl-engine, " + settings + ". Black" +
                                player("Black") + ": " + counts(0) + "; White" + player("White") +
                                ": " + counts(1) + ".}";
    out.notes[0].insert(out.notes[0].begin(), summary);
    return out;
}
