/*
 * Plays a match between two engine programs and reports the score and the faults. RunMatch
 * prepares the process (signals, file limit) and then calls Prepare and Play of one TMatch, in
 * that order. Play gives each TMatchWorker a thread; a worker owns one pair of engine processes,
 * takes game numbers from a shared counter and plays them out with a TReferee as the judge.
 * Results go back through Finished, which under the match's mutex updates the score and writes the
 * games' PDN in game order, whatever order they end in.
 */
#include "tools/match/match.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "core/threadstart.h"
#include "record/details.h"
#include "record/game.h"
#include "record/pdn.h"
#include "tools/match/child_engine.h"
#include "tools/match/matchmerge.h"
#include "tools/match/openings.h"
#include "tools/match/referee.h"

namespace {

// An engine gets this long to answer isready when a game begins.
const int READY_TIMEOUT_MS = 10000;
// A move is late by a wide margin when it takes twice the move time and a second more.
const int LATE_MARGIN_MS = 1000;
// Time an engine gets to end after quit before it is killed.
const int QUIT_GRACE_MS = 2000;
// Time an engine that stopped reading or writing gets to end by itself.
const int CLOSE_GRACE_MS = 500;
std::string TagValue(std::string_view text) {
    return PdnTagText(text);
}

const char* SideName(TPlayer side) {
    return side == BLACK ? "Black" : "White";
}

// The date is in UTC. gmtime_r fills a local struct, so workers that build their PDN at the same
// moment share no static buffer.
std::string Today() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    return PdnDate(utc);
}

// An empty reason means that the game is not decided: Play loops until one is set, and Run takes a
// result without one as a sign that the match was abandoned.
struct TGameResult {
    int winner = -1;  // engine 0 or 1; -1 for a draw
    TFault fault = TFault::None;
    int faulty = -1;  // the engine that lost by a fault
    std::string reason;
    std::string pdn;
};

class TMatch;

// One pair of engine processes playing games one after the other.
class TMatchWorker {
  public:
    // The worker keeps a reference to its owner, so the TMatch has to outlive it.
    explicit TMatchWorker(TMatch& owner);
    void Run();

  private:
    TGameResult Play(int number, const TOpening& opening);
    TFault Ready(int e);
    TFault AskMove(int e, const TReferee& referee, const std::string& start, std::string& move,
                   std::string& detail);
    std::string Pdn(int number, const TReferee& referee, int blackEngine,
                    const TGameResult& result) const;

    TMatch& match;
    // Indexed like options.engines, not by colour. The processes are kept from game to game; Ready
    // replaces one that was lost.
    TChildEngine engines[2];
};

class TMatch {
  public:
    // The options are kept by reference and must outlive the match. Game numbers count over the
    // whole match, so written starts at this shard's first game; from 0 it would wait for games
    // that another shard plays.
    TMatch(const TMatchOptions& matchOptions, std::FILE* output)
        : options(matchOptions), out(output), terminal(isatty(fileno(output)) != 0) {
        ShardGames(options, first, end);
        written = first;
    }

    bool Prepare(std::FILE* err);
    int Play(std::FILE* err);

    // Workers wait here until every one of them has its thread, so that a match that cannot
    // have them all plays no game.
    void WaitForStart() {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate also covers a worker that arrives after the gate was opened: it goes
        // straight on.
        started.wait(lock, [this] { return gateOpen; });
    }
    // The next game to play, or -1 when all are taken or the match was abandoned.
    int TakeGame() {
        if (abandoned.load()) return -1;
        // The counter is an offset from first, and fetch_add hands each number to one worker only.
        // With first 10 and end 15 the calls give 10 to 14, then -1, however far the counter runs
        // on.
        const int g = first + next.fetch_add(1);
        return g < end ? g : -1;
    }
    void Abandon(const std::string& why) {
        std::lock_guard<std::mutex> lock(mutex);
        // Only the first caller's reason is kept, as exchange returns true to later ones. Games
        // already under way are not interrupted by this; workers notice when they next ask.
        if (!abandoned.exchange(true)) abandonReason = why;
    }
    bool Abandoned() const { return abandoned.load(); }
    void Finished(int number, TGameResult result);
    // A line an engine wrote on its standard error, passed on whole and marked with the engine.
    void EngineError(int engine, const std::string& line);

    const TMatchOptions& options;
    // Filled by Prepare before there are threads and only read afterwards, so workers use both
    // lists without the lock.
    std::vector<std::string> argv[2];
    std::vector<TOpening> openings;

  private:
    void OpenGate() {
        // Changed under the mutex, so that a worker that has just found the gate closed cannot
        // miss the wake-up before it sleeps.
        std::lock_guard<std::mutex> lock(mutex);
        gateOpen = true;
        started.notify_all();
    }
    // This and Progress expect the caller to hold the mutex. They must not take it themselves,
    // since a std::mutex cannot be locked twice by one thread.
    void WritePending();
    void Progress();

    std::FILE* out;
    const bool terminal;
    // Half open: end is one past the last game.
    int first = 0, end = 0;  // the games this run plays
    std::ofstream pdn;
    bool pdnFailed = false;
    std::atomic<int> next{0};
    std::atomic<bool> abandoned{false};
    std::string abandonReason;
    std::mutex mutex;
    std::condition_variable started;
    bool gateOpen = false;
    std::map<int, std::string> pending;  // finished games' PDN, written in game order
    // The number of the next game to write, not a count of those written.
    int written = 0;
    int played = 0;
    TMatchScore score;
    TFaultCounts faults;
    std::FILE* errors = nullptr;  // where the engines' standard error goes
};

// Checks the cheap things first and opens the PDN file last, so that a bad command or opening file
// leaves an earlier PDN file as it was.
bool TMatch::Prepare(std::FILE* err) {
    std::string error;
    for (int e = 0; e < 2; e++) {
        if (!SplitCommand(options.engines[e], argv[e], error)) {
            std::fprintf(err, "match: engine %d: %s\n", e + 1, error.c_str());
            return false;
        }
    }
    if (options.openings.empty()) {
        openings = ThreePlyOpenings();
    } else if (!LoadOpenings(options.openings, openings, error)) {
        std::fprintf(err, "match: %s\n", error.c_str());
        return false;
    }
    if (!options.pdnPath.empty()) {
        std::error_code ec;
        // Has to come before the open below, which empties the file. Files are compared by
        // identity, so two spellings of one path are caught; an error, such as an output that does
        // not exist yet, counts as different.
        if (!options.openings.empty() &&
            std::filesystem::equivalent(options.openings, options.pdnPath, ec)) {
            std::fprintf(err, "match: %s: the games would overwrite the openings\n",
                         options.pdnPath.c_str());
            return false;
        }
        pdn.open(options.pdnPath, std::ios::binary | std::ios::trunc);
        if (!pdn) {
            std::fprintf(err, "match: %s: cannot write the file\n", options.pdnPath.c_str());
            return false;
        }
    }
    return true;
}

// Returns the exit status: 0 for a match played and written, 1 when it was abandoned or its PDN
// could not be written.
int TMatch::Play(std::FILE* err) {
    errors = err;
    // No more workers than games: with a concurrency of 8 and 3 games, 3 workers start.
    const int workers = std::min(options.concurrency, end - first);
    std::vector<std::thread> threads(static_cast<size_t>(workers));
    std::vector<TMatchWorker*> pool;
    // On the heap because a worker must keep its address: its engines' error sinks hold a pointer
    // to it, and its engines cannot be copied.
    for (int w = 0; w < workers; w++) pool.push_back(new TMatchWorker(*this));
    for (int w = 0; w < workers; w++) {
        if (!StartThread(threads[size_t(w)], &TMatchWorker::Run, pool[size_t(w)])) {
            // Called while the gate is still closed, so the threads that did start find the match
            // abandoned at their first TakeGame and start no engine.
            Abandon("--concurrency " + std::to_string(options.concurrency) + ": only " +
                    std::to_string(w) + " of " + std::to_string(workers) +
                    " threads could be started; no game was played");
            break;
        }
    }
    // Needed after a failure too, or the threads already waiting would never end and the joins
    // below would hang.
    OpenGate();
    for (std::thread& t : threads)
        if (t.joinable()) t.join();
    // Only after the joins, as the threads run on these objects. From here on no other thread is
    // left, so the results are read without the lock.
    for (TMatchWorker* worker : pool) delete worker;

    if (terminal) std::fputs("\r\033[K", out);
    if (abandoned.load()) {
        std::fprintf(err, "match: %s\n", abandonReason.c_str());
        return 1;
    }
    PrintMatchReport(out, score, faults);
    // Tested after the report, so a failed PDN file costs the exit status but not the score.
    if (pdnFailed) {
        std::fprintf(err, "match: %s: cannot write the file\n", options.pdnPath.c_str());
        return 1;
    }
    return 0;
}

// Called from the workers' threads. Wins and losses are counted from the view of engine 0.
void TMatch::Finished(int number, TGameResult result) {
    std::lock_guard<std::mutex> lock(mutex);
    played++;
    if (result.winner == 0)
        score.wins++;
    else if (result.winner == 1)
        score.losses++;
    else
        score.draws++;
    if (result.fault != TFault::None) faults.Add(result.faulty, result.fault);
    pending[number] = std::move(result.pdn);
    WritePending();
    Progress();
}

// Runs on a worker's thread while that worker reads from or ends its engine. It takes the mutex,
// so no engine may be read, stopped or killed by code that holds it.
void TMatch::EngineError(int engine, const std::string& line) {
    std::string text;
    for (const char c : line) {
        // Where char is signed, the bytes of UTF-8 text beyond ASCII are negative and would pass
        // for control characters; as unsigned values they stay as they are.
        const unsigned char u = static_cast<unsigned char>(c);
        // Control characters could move the cursor or end the line early.
        text += u < 0x20 && u != '\t' ? '?' : u == 0x7f ? '?' : c;
    }
    std::lock_guard<std::mutex> lock(mutex);
    // Both streams may be the same terminal, so the progress line is wiped and flushed before the
    // message and drawn again after it. Before the first finished game there is no such line.
    if (terminal && played > 0) {
        std::fputs("\r\033[K", out);
        std::fflush(out);
    }
    std::fprintf(errors, "engine %d stderr: %s\n", engine + 1, text.c_str());
    std::fflush(errors);
    if (played > 0) Progress();
}

void TMatch::WritePending() {
    // Writes as far as the games follow on without a gap. If game 2 ends before game 1, it waits
    // in pending; when game 1 arrives, both are written and written becomes 3.
    for (auto it = pending.find(written); it != pending.end(); it = pending.find(written)) {
        if (pdn.is_open() && !pdnFailed) {
            pdn << it->second << '\n';
            // Flushing each game shows a write error at once and leaves whole games in the file if
            // the run is cut short. After an error nothing more is written.
            pdn.flush();
            pdnFailed = !pdn;
        }
        // Erased even when no file is open or writing failed, so that the texts do not pile up.
        pending.erase(it);
        written++;
    }
}

void TMatch::Progress() {
    if (!terminal) return;
    const int n = score.wins + score.draws + score.losses;
    // A draw is half a point: 3 wins, 2 draws and 1 loss give 100 * (3 + 1) / 6, shown as 66.7%.
    const double points = n == 0 ? 0 : 100.0 * (score.wins + 0.5 * score.draws) / n;
    std::fprintf(out, "\rgames %d/%d  W %d  D %d  L %d  score %.1f%%\033[K", played, end - first,
                 score.wins, score.draws, score.losses, points);
    std::fflush(out);
}

// The sinks are set here because they take effect only at an engine's next Start, and Ready makes
// the first one.
TMatchWorker::TMatchWorker(TMatch& owner) : match(owner) {
    for (int e = 0; e < 2; e++)
        engines[e].SetErrorSink([this, e](const std::string& line) { match.EngineError(e, line); });
}

void TMatchWorker::Run() {
    match.WaitForStart();
    for (int g = match.TakeGame(); g >= 0; g = match.TakeGame()) {
        const TOpening& opening = match.openings[GameOpening(g, match.openings.size())];
        TGameResult result = Play(g, opening);
        if (result.reason.empty()) break;  // abandoned
        match.Finished(g, std::move(result));
    }
    // Reached in every case, also when the match was abandoned, so the engines get their chance to
    // quit before the worker is deleted.
    for (TChildEngine& e : engines) e.Stop(QUIT_GRACE_MS);
}

// A fresh process where the last one was lost, then newgame and isready.
TFault TMatchWorker::Ready(int e) {
    TChildEngine& engine = engines[e];
    if (!engine.Running()) {
        std::string error;
        if (!engine.Start(match.argv[e], error)) {
            // An engine that cannot be started ends the whole match instead of losing game after
            // game. Play checks for this before it counts the fault returned here.
            match.Abandon("engine " + std::to_string(e + 1) + ": " + error);
            return TFault::Crash;
        }
    }
    if (!engine.Send("newgame") || !engine.Send("isready")) return TFault::Crash;
    // One deadline for the whole answer: an engine that keeps printing other lines does not extend
    // it. If such lines take 4 seconds, the next read waits 6 at most.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(READY_TIMEOUT_MS);
    std::string line;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return TFault::Hang;
        const TChildEngine::TRead read = engine.ReadLine(line, int(left.count()));
        if (read == TChildEngine::TRead::Closed) return TFault::Crash;
        if (read == TChildEngine::TRead::Timeout) return TFault::Hang;
        // Other lines are dropped, among them output left over from the game before.
        if (line == "readyok") return TFault::None;
    }
}

// Sends the whole game so far, from the start position, with each request, so the engine need not
// remember earlier moves. On a fault move stays empty and detail holds what Play puts in its
// reason.
TFault TMatchWorker::AskMove(int e, const TReferee& referee, const std::string& start,
                             std::string& move, std::string& detail) {
    TChildEngine& engine = engines[e];
    std::string command = "position " + start;
    const std::vector<std::string> moves = referee.MoveTexts();
    if (!moves.empty()) command += " moves";
    for (const std::string& m : moves) command += " " + m;
    const int moveTime = match.options.moveTime;
    // With a move time of 500 ms the limit is 2 * 500 + 1000 = 2000 ms.
    const int limit = 2 * moveTime + LATE_MARGIN_MS;
    if (!engine.Send(command) || !engine.Send("go movetime " + std::to_string(moveTime))) {
        // The grace lets an engine that is just crashing end by itself, which gives an exit status
        // to report. If it has to be killed, detail is empty and Play says that it closed its
        // pipes.
        engine.Kill(CLOSE_GRACE_MS);
        detail = engine.ExitText();
        return TFault::Crash;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit);
    std::string line;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        const TChildEngine::TRead read = left.count() <= 0
                                             ? TChildEngine::TRead::Timeout
                                             : engine.ReadLine(line, int(left.count()));
        if (read == TChildEngine::TRead::Timeout) {
            // No grace here: the engine has already had more than its time.
            engine.Kill();
            detail = "no move in " + std::to_string(limit) + " ms";
            return TFault::Hang;
        }
        if (read == TChildEngine::TRead::Closed) {
            // An engine that closed its output is given a moment to end, for its exit status.
            engine.Kill(CLOSE_GRACE_MS);
            detail = engine.ExitText();
            return TFault::Crash;
        }
        // The blank is part of the comparison so that a longer word with the same beginning does
        // not match. A bare "bestmove" ends the wait too and yields an empty move for the referee
        // to judge.
        if (line.compare(0, 9, "bestmove ") == 0 || line == "bestmove") break;
    }
    // Skips the 8 letters of "bestmove" and takes the next word: "bestmove 32-28 ponder 19-23"
    // gives "32-28". The view points into line, so the move is copied out.
    std::string_view rest = std::string_view(line).substr(8);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    move = std::string(rest.substr(0, rest.find(' ')));
    return TFault::None;
}

// Plays one game to its end. Each pass of the main loop either sets a reason, which ends it, or
// adds one move to the referee's game.
TGameResult TMatchWorker::Play(int number, const TOpening& opening) {
    // Engine 0 has Black in even games, White in odd ones.
    const int blackEngine = number % 2;
    TReferee referee;
    referee.Start(opening.start);
    for (const std::string& m : opening.moves) referee.Play(m);
    const std::string start = "fen " + FormatFen(opening.start);

    TGameResult result;
    // Setting the reason stops both loops below. The engine is killed whatever its fault, even for
    // an illegal move, so its next game begins with a fresh process.
    auto lose = [&](int e, TFault fault, const std::string& why) {
        result.winner = 1 - e;
        result.fault = fault;
        result.faulty = e;
        result.reason = why;
        engines[e].Kill();
    };
    // Stops at the first engine that fails, so the other one wins without being asked.
    for (int e = 0; e < 2 && result.reason.empty(); e++) {
        const TFault fault = Ready(e);
        if (fault == TFault::None) continue;
        // The match may also have been abandoned by another worker; this game is then dropped and
        // not scored.
        if (match.Abandoned()) return TGameResult();
        const TPlayer side = e == blackEngine ? BLACK : WHITE;
        lose(e, fault,
             std::string(SideName(side)) + "'s engine " +
                 (fault == TFault::Hang ? "did not answer isready" : "ended before the game"));
    }
    while (result.reason.empty()) {
        const TPosition& position = referee.Position();
        const TPlayer side = position.Turn;
        // In game 3 engine 1 has Black, so with White to move the mover is 1 - 1 = engine 0.
        const int mover = side == BLACK ? blackEngine : 1 - blackEngine;
        // Looked at before a move is asked for, so an opening that already ends the game is scored
        // without troubling an engine.
        if (referee.Ending() != TGameEnd::None) {
            // A side without a move has lost; every other end by the rules is a draw.
            if (referee.Ending() == TGameEnd::NoMove) result.winner = 1 - mover;
            result.reason = EndingText(referee.Ending(), side);
            continue;
        }
        std::string move, detail;
        const TFault fault = AskMove(mover, referee, start, move, detail);
        const std::string who = std::string(SideName(side)) + "'s engine ";
        if (fault == TFault::Crash) {
            lose(mover, fault,
                 who + (detail.empty() ? "closed its pipes" : "ended (" + detail + ")"));
        } else if (fault == TFault::Hang) {
            lose(mover, fault, who + "gave " + detail);
        } else {
            const TMoveMatch played = referee.Play(move);
            // Both cases count as an illegal move; only the reason in the PDN tells them apart.
            if (played == TMoveMatch::Ambiguous)
                lose(mover, TFault::Illegal, who + "gave an ambiguous move " + Quoted(move));
            else if (played != TMoveMatch::Found)
                lose(mover, TFault::Illegal, who + "gave an illegal move " + Quoted(move));
        }
    }
    // Built last because the tags need the winner and the reason, and on the worker's own time,
    // before Finished takes the match's mutex.
    result.pdn = Pdn(number, referee, blackEngine, result);
    return result;
}

// Lets the record code write the moves, then cuts its text into tags and body, keeps the FEN line
// and the body and puts new tags in front.
std::string TMatchWorker::Pdn(int number, const TReferee& referee, int blackEngine,
                              const TGameResult& result) const {
    std::ostringstream text;
    {
        // Workers may get here at the same time. The lock covers just the work with Game and its
        // writer; the rest uses only local text.
        std::lock_guard<std::mutex> lock(RulesLock());
        Game game;
        TPosition initial = referee.Initial();
        game.InitGame(initial.Board, initial.Turn);
        for (TReferee::TMove m : referee.Moves()) game.AddMove(m.data());
        WritePdn(game, text);
    }
    // The writer's tag pairs give way to the match's own; its FEN tag is kept.
    const std::string written = text.str();
    // The first blank line divides tags from moves. For "[A]\n[B]\n\n1. x" it is found at 7: the
    // header is the first 8 characters, its last line end included, and the body starts at 9.
    // Without a blank line all of it is body.
    const size_t bodyAt = written.find("\n\n");
    const std::string header = written.substr(0, bodyAt == std::string::npos ? 0 : bodyAt + 1);
    std::string body = bodyAt == std::string::npos ? written : written.substr(bodyAt + 2);
    std::string fen;
    for (size_t at = 0; at < header.size();) {
        // Always found, since a header that is not empty ends with a line end; so the loop always
        // moves on.
        const size_t end = header.find('\n', at);
        const std::string line = header.substr(at, end - at);
        if (line.compare(0, 5, "[FEN ") == 0) fen = line + "\n";
        at = end + 1;
    }
    // The winner is an engine number and has to be turned into a colour: if engine 0 wins game 1,
    // where engine 1 has Black, White wins.
    const char* pdnResult = ResultText(result.winner < 0              ? TOutcome::Draw
                                       : result.winner == blackEngine ? TOutcome::BlackWins
                                                                      : TOutcome::WhiteWins);
    // The last star is taken for the result mark at the end of the moves, so one earlier in the
    // text is left alone.
    const size_t star = body.rfind('*');
    if (star != std::string::npos) body.replace(star, 1, pdnResult);

    std::string tags;
    tags += "[Event \"quorl-engine match\"]\n";
    tags += "[Site \"?\"]\n";
    tags += "[Date \"" + Today() + "\"]\n";
    // Counted from 1 over the whole match, so a shard that begins with game 10 starts at round 11.
    tags += "[Round \"" + std::to_string(number + 1) + "\"]\n";
    tags += "[Black \"" + TagValue(match.options.engines[blackEngine]) + "\"]\n";
    tags += "[White \"" + TagValue(match.options.engines[1 - blackEngine]) + "\"]\n";
    tags += std::string("[Result \"") + pdnResult + "\"]\n";
    tags += "[GameType \"21\"]\n";
    tags += fen;
    tags += "[Termination \"" + TagValue(result.reason) + "\"]\n";
    // A shard's games say which part of which list they are, so that a merge can tell when
    // games are missing.
    if (match.options.shards > 0) {
        tags += "[Shard \"" + std::to_string(match.options.shard) + "/" +
                std::to_string(match.options.shards) + "\"]\n";
        tags += "[Games \"" + std::to_string(match.options.games) + "\"]\n";
    }
    return tags + "\n" + body;
}

}  // namespace

namespace {

// Each game at once holds three pipes to each of its engines; the usual soft limit of 1024
// open files would stop a match of many games at once part way. Raised as far as needed, when
// the hard limit allows.
void RaiseFileLimit(int concurrency) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return;
    // For 200 games at once this is 200 * 2 * 3 + 64 = 1264.
    const rlim_t needed = rlim_t(concurrency) * 2 * 3 + 64;
    if (limit.rlim_cur >= needed) return;
    // Never asks for more than the hard limit, which would make the call fail. A failure is not
    // reported: the match then runs with the limit it has.
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? needed : std::min(needed, limit.rlim_max);
    setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace

int RunMatch(const TMatchOptions& options, std::FILE* out, std::FILE* err) {
    // A write to an engine that has ended must fail, not end the runner.
    signal(SIGPIPE, SIG_IGN);
    RaiseFileLimit(options.concurrency);
    // Has to be in place before Play starts the first engine, or a Ctrl-C in between would leave
    // engines running.
    EndEnginesOnSignal();
    TMatch match(options, out);
    if (!match.Prepare(err)) return 1;
    return match.Play(err);
}

namespace {

const char* const MATCH_USAGE =
    "usage: quorl-engine match --engine \"CMD ...\" --engine \"CMD ...\" --games N --movetime MS\n"
    "                          [--openings FILE] [--concurrency K] [--pgn OUT.pdn] [--shard K/N]\n"
    "       quorl-engine match merge FILE.pdn ... [--openings FILE] [--pgn OUT.pdn]\n";

const char* const MATCH_NOTES =
    "\n"
    "The report, each engine's faults and the score, goes to standard output. What an engine\n"
    "writes on its standard error goes to the runner's, a whole line at a time, each marked\n"
    "with its engine: \"engine 1 stderr: ...\".\n";

}  // namespace

// Expects the arguments after the command's own name. Returns 2 for bad options, with the usage on
// standard error, and otherwise what the merge or the match returns.
int MatchCommand(int argc, const char* const* argv) {
    if (argc > 0 && std::string_view(argv[0]) == "merge") return MergeCommand(argc - 1, argv + 1);
    // Help is given only when it is the sole argument; anything else goes to the option parser.
    if (argc == 1 && std::string_view(argv[0]) == "--help") {
        std::fputs(MATCH_USAGE, stdout);
        std::fputs(MATCH_NOTES, stdout);
        return 0;
    }
    TMatchOptions options;
    std::string error;
    if (!ParseMatchOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "match: %s\n%s", error.c_str(), MATCH_USAGE);
        return 2;
    }
    return RunMatch(options, stdout, stderr);
}
