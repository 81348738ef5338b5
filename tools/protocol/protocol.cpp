/*
 * Answers the engine's text commands, one line at a time, and runs long work on a worker thread
 * meanwhile. HandleLine deals with quit, isready and stop at once and passes other lines to
 * Dispatch, or queues them while a job runs; RunQueued takes them up later. StartJob launches a
 * search, perft or bench, with a timer thread when a time limit is set, and JobDone marks its end.
 * searchDone under doneMutex is the state these threads share, and a finished worker is joined
 * before the next job starts.
 */
#include "tools/protocol/protocol.h"

#include <chrono>
#include <string>

#include "core/movegen.h"
#include "core/movetext.h"
#include "core/perft.h"
#include "core/threadstart.h"
#include "tools/egdb/egdbtool.h"
#include "tools/io/protocolfen.h"
#include "tools/io/text.h"
#include "tools/protocol/bench.h"

namespace {

// A plain `go` thinks at the level the window program starts with.
const int DEFAULT_LEVEL = 2;
// Longest error text printed; the rest of a long echo is cut.
const size_t MAX_ERROR_TEXT = 120;
// The most commands kept waiting for the running work; beyond it the input waits unread.
const size_t MAX_QUEUED_LINES = 4096;
const size_t MAX_QUEUED_BYTES = 16 << 20;
// The largest 32-bit int, so the times CmdGo accepts survive its casts to int.
const long long MAX_MILLISECONDS = 2147483647LL;

// A score as the strong engine's progress gives it: "score 35", "score win 7" (the side to
// move wins, the other side having no move 7 plies on), "score loss 4".
std::string ScoreWords(int score) {
    if (score > SEARCH_WIN_THRESHOLD) return "score win " + std::to_string(PliesToEnd(score));
    if (score < -SEARCH_WIN_THRESHOLD) return "score loss " + std::to_string(PliesToEnd(score));
    return "score " + std::to_string(score);
}

// "info depth D seldepth S score X nodes N nps R time T pv M M M".
std::string StrongInfo(int depth, int selDepth, int score, long long nodes, int timeMs,
                       const int (*line)[MOVE_BUFFER_LENGTH], int lineLength) {
    // nps is nodes * 1000 / timeMs: 500000 nodes in 250 ms give 2000000, and a time of 0 gives 0
    // instead of a division by zero.
    std::string text =
        "info depth " + std::to_string(depth) + " seldepth " + std::to_string(selDepth) + " " +
        ScoreWords(score) + " nodes " + std::to_string(nodes) + " nps " +
        std::to_string(timeMs > 0 ? nodes * 1000 / timeMs : 0) + " time " + std::to_string(timeMs);
    if (lineLength > 0) text += " pv";
    for (int i = 0; i < lineLength; i++) text += " " + FullMoveText(line[i]);
    return text;
}

// The progress of a search as info lines: the classic's own texts, the strong engine's
// iterations.
void PrintProgress(void* context, const TSearchProgress& p) {
    TOutput& out = *static_cast<TOutput*>(context);
    if (p.engine == TEngineKind::Classic)
        out.Line(std::string("info ") + p.text);
    else
        out.Line(StrongInfo(p.depth, p.selDepth, p.score, p.nodes, p.timeMs, p.line, p.lineLength));
}

}  // namespace

TEngineProtocol::TEngineProtocol(TOutput& output, TEngineKind kind) : out(output), engine(kind) {
    StartPosition(position);
    game.start = position;
}

// A std::thread destroyed while joinable ends the program, so the worker and the timer are joined
// first.
TEngineProtocol::~TEngineProtocol() {
    Finish();
}

// Error texts echo input, which may be long or hold control bytes: the answer is kept to one
// short line of printable characters.
void TEngineProtocol::Error(std::string_view text) {
    std::string line = "error ";
    for (size_t i = 0; i < text.size() && i < MAX_ERROR_TEXT; i++) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        line += c >= 0x20 && c < 0x7f ? char(c) : '?';
    }
    if (text.size() > MAX_ERROR_TEXT) line += "...";
    errors++;
    out.Line(line);
}

bool TEngineProtocol::HandleLine(std::string_view line) {
    std::string_view rest = line;
    const std::string_view command = NextToken(rest);
    if (command.empty()) return true;

    if (command == "quit") {
        Finish();
        return false;
    }
    if (command == "isready") {
        out.Line("readyok");
        return true;
    }
    if (command == "stop") {
        // RequestStop returns once the job is done, so this call lasts until then; with nothing
        // running the command is ignored without an answer.
        if (Searching()) RequestStop();
        return true;
    }

    // The search owns the move generator, the table and the searcher while it runs: every
    // other command waits for it, in the order given.
    if (Searching() || !queue.empty()) {
        // A waiting queue holds the line back even after the job has ended; dispatched at once it
        // would overtake earlier commands.
        queuedBytes += line.size();
        queue.emplace_back(line);
        return true;
    }
    Dispatch(line);
    return true;
}

// Runs waiting commands until one of them starts a job: of a queued go and eval, the go is started
// and the eval waits for its end.
void TEngineProtocol::RunQueued() {
    while (!queue.empty() && !Searching()) {
        // Moved out before the pop, because Dispatch and its handlers work on views into this
        // text.
        const std::string line = std::move(queue.front());
        queue.pop_front();
        queuedBytes -= line.size();
        Dispatch(line);
    }
}

// Nothing is refused here: HandleLine queues regardless, so the reader has to ask before it takes
// more input. Either limit is enough, and a single long line may pass the byte limit.
bool TEngineProtocol::QueueFull() const {
    return queue.size() >= MAX_QUEUED_LINES || queuedBytes >= MAX_QUEUED_BYTES;
}

bool TEngineProtocol::Idle() {
    return queue.empty() && !Searching();
}

// Expects no job to be running, as the handlers use the position, the tables and the move
// generator freely. Commands that IsEgdbCommand knows are taken out before the table is searched.
void TEngineProtocol::Dispatch(std::string_view line) {
    std::string_view rest = line;
    const std::string_view command = NextToken(rest);
    if (IsEgdbCommand(command)) {
        EgdbCommand(command, rest, position, out);
        return;
    }

    using Handler = void (TEngineProtocol::*)(std::string_view);
    static const struct {
        const char* name;
        Handler handler;
    } commands[] = {
        {"position", &TEngineProtocol::CmdPosition},
        {"go", &TEngineProtocol::CmdGo},
        {"perft", &TEngineProtocol::CmdPerft},
        {"eval", &TEngineProtocol::CmdEval},
        {"bench", &TEngineProtocol::CmdBench},
        {"newgame", &TEngineProtocol::CmdNewGame},
        {"threads", &TEngineProtocol::CmdThreads},
        {"hash", &TEngineProtocol::CmdHash},
        {"engine", &TEngineProtocol::CmdEngine},
        {"book", &TEngineProtocol::CmdBook},
        {"fen", nullptr},
    };
    for (const auto& c : commands) {
        if (command != c.name) continue;
        if (c.handler == nullptr) {
            if (!NextToken(rest).empty())
                Error("fen takes no arguments");
            else
                out.Line("fen " + FormatFen(position));
        } else {
            (this->*c.handler)(rest);
        }
        return;
    }
    Error("unknown command: " + std::string(command));
}

// The new position and its moves are built in next and played and stored at the very end, so a bad
// fen or move leaves the old position and game untouched.
void TEngineProtocol::CmdPosition(std::string_view args) {
    TPosition next;
    const std::string_view kind = NextToken(args);
    if (kind == "startpos") {
        StartPosition(next);
    } else if (kind == "fen") {
        const std::string_view fen = NextToken(args);
        std::string why;
        if (fen.empty()) {
            Error("bad fen: missing");
            return;
        }
        if (!ParseProtocolFen(fen, next, why)) {
            Error("bad fen: " + why);
            return;
        }
    } else {
        Error("position needs startpos or fen");
        return;
    }

    TGame played{next, {}};
    const std::string_view keyword = NextToken(args);
    if (!keyword.empty()) {
        if (keyword != "moves") {
            Error("position: expected moves, got " + std::string(keyword));
            return;
        }
        static TMoveList list;
        for (std::string_view text = NextToken(args); !text.empty(); text = NextToken(args)) {
            TMoveGenerator.MakeMoveList(next.Board, next.Turn, &list);
            int* move = nullptr;
            switch (MatchMove(text, list, &move)) {
                case TMoveMatch::Found:
                    break;
                case TMoveMatch::Ambiguous:
                    Error("ambiguous move " + std::string(text));
                    return;
                default:
                    Error("illegal move " + std::string(text));
                    return;
            }
            // Copied before the list is refilled for the next move. The extra element is the zero
            // that ends a move, which is needed because SearchThread hands out bare pointers.
            played.moves.emplace_back(move, move + MoveLength(move) + 1);
            TMoveGenerator.MakeMove(move, next.Board);
            next.Turn = Other(next.Turn);
        }
    }
    // Playing game.moves from game.start gives position again; the two must change together, as
    // the search gets the moves as its history.
    position = next;
    game = std::move(played);
}

// Reads all options first, then checks how they combine, and starts no thread until both have
// passed; after an error no bestmove line follows.
void TEngineProtocol::CmdGo(std::string_view args) {
    const bool strong = engine == TEngineKind::Strong;
    // These values index both words and value, so their order must be that of the table below.
    enum { MOVETIME, LEVEL, DEPTH, NODES, WTIME, BTIME, WINC, BINC, MOVESTOGO, WORDS };
    const struct {
        const char* name;
        long long low, high;
    } words[WORDS] = {
        {"movetime", 0, MAX_MILLISECONDS},
        {"level", 0, INFINITE_LEVEL},
        {"depth", 1, strong ? MAX_STRONG_DEPTH : MAX_CLASSIC_DEPTH},
        {"nodes", 1, 1LL << 50},
        {"wtime", 0, MAX_MILLISECONDS},
        {"btime", 0, MAX_MILLISECONDS},
        {"winc", 0, MAX_MILLISECONDS},
        {"binc", 0, MAX_MILLISECONDS},
        {"movestogo", 1, 1000},
    };
    // 0 is a valid movetime, level and clock time, so -1 marks an option as absent; it also shows
    // up a repeated one.
    long long value[WORDS];  // -1 until given
    for (long long& v : value) v = -1;
    bool infinite = false;
    for (std::string_view key = NextToken(args); !key.empty(); key = NextToken(args)) {
        const std::string name(key);
        if (key == "infinite") {
            if (infinite) return Error("go: infinite given twice");
            infinite = true;
            continue;
        }
        int w = 0;
        while (w < WORDS && key != words[w].name) w++;
        if (w == WORDS) return Error("go: unknown option " + name);
        if (value[w] != -1) return Error("go: " + name + " given twice");
        if (!ParseNumber(NextToken(args), words[w].low, words[w].high, value[w]))
            return Error("go: " + name + " needs a number from " + std::to_string(words[w].low) +
                         " to " + std::to_string(words[w].high));
    }
    if (value[LEVEL] >= 0 && infinite) return Error("go: level and infinite exclude each other");
    if (value[NODES] >= 0 && !strong) return Error("go: nodes needs the strong engine");
    const bool clock = value[WTIME] >= 0 || value[BTIME] >= 0 || value[WINC] >= 0 ||
                       value[BINC] >= 0 || value[MOVESTOGO] >= 0;
    // The other side's time alone is not enough: with White to move, "go btime 60000" is refused.
    if (clock && value[position.Turn == WHITE ? WTIME : BTIME] < 0)
        return Error(std::string("go: the clock needs ") +
                     (position.Turn == WHITE ? "wtime" : "btime") + ", the side to move's time");

    TSearchLimits limits;
    // A bare go gets level 2. A given level sets the time even beside other limits, while those
    // without a level lift it: "go depth 12" runs at the infinite level until its depth ends it.
    limits.levelTime = LevelTime(DEFAULT_LEVEL);
    if (value[LEVEL] >= 0)
        limits.levelTime = LevelTime(int(value[LEVEL]));
    else if (infinite || value[MOVETIME] >= 0 || value[DEPTH] > 0 || value[NODES] > 0 || clock)
        limits.levelTime = LevelTime(INFINITE_LEVEL);
    // movetime and the two clock times keep their -1 for absent, since 0 is a real value there;
    // the other numbers turn absent into 0.
    limits.moveTimeMs = int(value[MOVETIME]);
    limits.depth = int(std::max(0LL, value[DEPTH]));
    limits.nodes = std::max(0LL, value[NODES]);
    limits.infinite = infinite;
    limits.timeLeftMs[WHITE] = int(value[WTIME]);
    limits.timeLeftMs[BLACK] = int(value[BTIME]);
    limits.incrementMs[WHITE] = int(std::max(0LL, value[WINC]));
    limits.incrementMs[BLACK] = int(std::max(0LL, value[BINC]));
    limits.movesToGo = int(std::max(0LL, value[MOVESTOGO]));
    // True for "go infinite" but not for "go infinite depth 10". EndOfInput stops such a search,
    // and StartSearch keeps the book out of it.
    const bool endless = limits.levelTime == LevelTime(INFINITE_LEVEL) && limits.depth == 0 &&
                         limits.moveTimeMs < 0 && limits.nodes == 0 && !clock;

    if (TMoveGenerator.NoMovesLeft(position.Board, position.Turn)) {
        // The side to move has lost; the same words as the window program's.
        out.Line(position.Turn == BLACK ? "info White wins" : "info Black wins");
        out.Line("bestmove none");
        return;
    }
    if (!PrepareEngine(engine))
        return Error("go: the strong engine cannot have its table or threads, no move");
    // The strong engine keeps its own time; the classic is stopped when its time is up.
    const int stopAfter = strong ? -1 : ClassicStopAfterMs(limits, position.Turn);
    if (!StartSearch(limits, stopAfter, endless)) Error("go: cannot start a thread, no move");
}

void TEngineProtocol::CmdPerft(std::string_view args) {
    long long depth = 0;
    const std::string_view value = NextToken(args);
    // The second NextToken must come back empty, so that "perft 5 6" is an error and not a count
    // to depth 5.
    if (!ParseNumber(value, 0, MAX_PERFT_DEPTH, depth) || !NextToken(args).empty())
        return Error("perft needs a depth from 0 to " + std::to_string(MAX_PERFT_DEPTH));
    // Deep counts take long: they run as a search does, and stop ends them without a count.
    const TPosition start = position;
    const bool started = StartJob([this, start, depth] {
        const long long leaves = Perft(start.Board, start.Turn, int(depth), &jobStop);
        JobDone();
        // A negative count is how Perft answers when jobStop ended it.
        if (leaves < 0)
            out.Line("info perft " + std::to_string(depth) + " stopped, no count");
        else
            out.Line("perft " + std::to_string(depth) + " " + std::to_string(leaves));
    });
    if (!started) Error("perft: cannot start a thread, no count");
}

void TEngineProtocol::CmdEval(std::string_view args) {
    if (!NextToken(args).empty()) return Error("eval takes no arguments");
    if (!PrepareEngine(engine))
        return Error("eval: the strong engine cannot have its table or threads");
    out.Line("eval " + std::to_string(StaticEvaluation(position, engine)));
}

void TEngineProtocol::CmdBench(std::string_view args) {
    if (!NextToken(args).empty()) return Error("bench takes no arguments");
    if (!PrepareEngine(engine))
        return Error("bench: the strong engine cannot have its table or threads, no signature");
    const TEngineKind kind = engine;
    const bool started = StartJob([this, kind] {
        const TBenchResult result =
            RunBench(out, &jobStop, BENCH_POSITIONS, BENCH_POSITION_COUNT, kind);
        JobDone();
        if (!result.error.empty())
            Error(result.error + ", no signature");
        else
            out.Line(result.stopped ? "info bench stopped, no signature" : BenchSummary(result));
    });
    if (!started) Error("bench: cannot start a thread, no signature");
}

// The chosen engine and the book switch stay as they are.
void TEngineProtocol::CmdNewGame(std::string_view args) {
    if (!NextToken(args).empty()) return Error("newgame takes no arguments");
    StartPosition(position);
    game = TGame{position, {}};
    ClearTables();
}

void TEngineProtocol::CmdThreads(std::string_view args) {
    long long threads = 0;
    if (!ParseNumber(NextToken(args), 1, MAX_THREADS, threads) || !NextToken(args).empty())
        return Error("threads needs a count from 1 to " + std::to_string(MAX_THREADS));
    if (!SetThreads(int(threads))) {
        const int kept = Threads();
        Error("threads " + std::to_string(threads) + ": cannot start a thread, the search keeps " +
              std::to_string(kept) + (kept == 1 ? " thread" : " threads"));
    }
}

void TEngineProtocol::CmdHash(std::string_view args) {
    long long megabytes = 0;
    if (!ParseNumber(NextToken(args), 1, MAX_HASH_MB, megabytes) || !NextToken(args).empty())
        return Error("hash needs megabytes from 1 to " + std::to_string(MAX_HASH_MB));
    if (SetHashSize(int(megabytes))) return;
    const std::string kept = engine == TEngineKind::Strong
                                 ? std::to_string(StrongHashMegabytes()) + " MB"
                                 : std::to_string(HashEntries()) + " entries";
    Error("hash " + std::to_string(megabytes) + ": not enough memory, the table keeps its " + kept);
}

void TEngineProtocol::CmdEngine(std::string_view args) {
    const std::string_view name = NextToken(args);
    TEngineKind kind = engine;
    if (name.empty() && args.empty()) {
        out.Line(std::string("engine ") + EngineName(engine));
        return;
    }
    if (!ParseEngineName(name, kind) || !NextToken(args).empty())
        return Error("engine needs classic or strong");
    // Prepared before the switch, so a failure leaves the engine in use as it was.
    if (!PrepareEngine(kind))
        return Error(std::string("engine ") + EngineName(kind) +
                     ": cannot have its table or threads, the engine stays " + EngineName(engine));
    engine = kind;
}

void TEngineProtocol::CmdBook(std::string_view args) {
    const std::string_view word = NextToken(args);
    if (word.empty()) {
        out.Line(book ? "book on" : "book off");
        return;
    }
    if ((word != "on" && word != "off") || !NextToken(args).empty())
        return Error("book needs on or off");
    book = word == "on";
    // The switch stays on even with an empty book; the error line just tells the controller that
    // moves will be searched.
    if (book && BookEntries() == 0) Error("book on: no book was read, every move is searched");
}

// A finished search is joined first, so that a running worker is the only joinable one.
bool TEngineProtocol::Searching() {
    ReapSearch();
    return worker.joinable();
}

void TEngineProtocol::ReapSearch() {
    {
        std::lock_guard<std::mutex> lock(doneMutex);
        if (!worker.joinable() || !searchDone) return;
    }
    // Joined outside the lock: a timer woken by JobDone needs doneMutex again before it can
    // return, and holding it here would deadlock.
    worker.join();
    if (timer.joinable()) timer.join();
}

template <class Body>
bool TEngineProtocol::StartJob(Body body, int moveTimeMs, bool endless) {
    // Cleared here as well as by the searcher, so that a stop arriving before the search
    // has begun waits for this search's move instead of seeing the last one's flags.
    StopRequest.store(false);
    MoveReady.store(false);
    jobStop.store(false);
    {
        std::lock_guard<std::mutex> lock(doneMutex);
        // Set before either thread starts: the timer would otherwise take the job for finished and
        // return, and a quick worker's JobDone could be overwritten.
        searchDone = false;
        jobEndless = endless;
    }
    // The timer first: a search is never left without the end it was given.
    if (moveTimeMs >= 0 && !StartThread(timer, &TEngineProtocol::TimerThread, this, moveTimeMs)) {
        std::lock_guard<std::mutex> lock(doneMutex);
        searchDone = true;
        return false;
    }
    if (StartThread(worker, body)) return true;
    // Marks the job done, which wakes the timer, so the join returns without waiting out
    // moveTimeMs.
    JobDone();
    if (timer.joinable()) timer.join();
    return false;
}

void TEngineProtocol::JobDone() {
    // Done before the answer is printed: a controller that reacts to it at once must not find
    // the job still running. A command read meanwhile joins this thread, so it is answered
    // after the job's last line.
    {
        std::lock_guard<std::mutex> lock(doneMutex);
        searchDone = true;
        doneSignal.notify_all();
    }
    // Called without the lock, so that the hook can use methods which take doneMutex. It runs on
    // the worker, or on the caller's thread when the worker could not be started.
    if (doneHook != nullptr) doneHook(doneContext);
}

bool TEngineProtocol::StartSearch(const TSearchLimits& limits, int stopAfterMs, bool endless) {
    const TPosition root = position;
    const TEngineKind kind = engine;
    // Book moves are allowed for a level, movetime or clock search; a depth or node limit or an
    // endless search excludes them.
    const bool fromBook = book && !endless && limits.depth == 0 && limits.nodes == 0;
    // The position, game, engine and limits are captured by value, so the worker does not read
    // those members while the command thread goes on.
    return StartJob([this, kind, root, played = game, limits,
                     fromBook] { SearchThread(kind, root, played, limits, fromBook); },
                    stopAfterMs, endless);
}

// Runs on the worker: builds the request, searches, declares the job done and then prints the info
// and bestmove lines. The report text is used for no move, for the classic and for a book move; a
// strong search prints its figures.
void TEngineProtocol::SearchThread(TEngineKind kind, TPosition root, const TGame& played,
                                   TSearchLimits limits, bool fromBook) {
    std::vector<const int*> moves;
    for (const std::vector<int>& move : played.moves) moves.push_back(move.data());
    TSearchRequest request = ToolRequest(kind, root);
    request.limits = limits;
    request.history = {played.start.Board, played.start.Turn, moves.data(), int(moves.size())};
    request.progress = PrintProgress;
    request.progressContext = &out;
    request.book = fromBook;
    TSearchResult result;
    const bool found = RunSearch(request, result);
    JobDone();
    if (!found) {
        out.Line(std::string("info ") + result.report);
        out.Line("bestmove none");
    } else if (kind == TEngineKind::Classic || result.fromBook) {
        out.Line(std::string("info ") + result.report);
        out.Line("bestmove " + FullMoveText(result.move));
    } else {
        out.Line(StrongInfo(result.depth, result.selDepth, result.score, result.nodes,
                            result.timeMs, result.line, result.lineLength));
        out.Line("bestmove " + FullMoveText(result.move));
    }
}

void TEngineProtocol::TimerThread(int moveTimeMs) {
    std::unique_lock<std::mutex> lock(doneMutex);
    // The predicate is tested before waiting and after each wake-up, so a job already over ends
    // the wait at once and a spurious wake-up does not.
    if (doneSignal.wait_for(lock, std::chrono::milliseconds(moveTimeMs),
                            [this] { return searchDone; }))
        return;
    // RequestStop locks doneMutex itself, so it must be free by then.
    lock.unlock();
    RequestStop();
}

// As Force Move: a search's stop is honoured once it has a move ready. Until then (the 2-ply
// search takes moments) the request waits, so that a stop is never lost. A perft or bench
// sees jobStop; a bench's own searches are stopped as well, each once its move is ready, until
// the bench has given up.
void TEngineProtocol::RequestStop() {
    jobStop.store(true);
    // Polls about every 200 microseconds and sets the stop again each time a move is ready, since
    // a bench's next search clears the flag an earlier round had set. The caller is held until the
    // job is done.
    while (true) {
        {
            std::lock_guard<std::mutex> lock(doneMutex);
            if (searchDone) return;
        }
        if (MoveReady.load()) StopRequest.store(true);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void TEngineProtocol::EndOfInput() {
    bool endless;
    {
        std::lock_guard<std::mutex> lock(doneMutex);
        // jobEndless keeps its last value after a job ends, so it counts only together with
        // searchDone.
        endless = !searchDone && jobEndless;
    }
    if (endless) RequestStop();
}

// Looks at the job alone, not at the queue, and does not join: the worker may still be printing
// its last lines when this returns true. A timeout gives false.
bool TEngineProtocol::WaitIdle(int timeoutMs) {
    std::unique_lock<std::mutex> lock(doneMutex);
    return doneSignal.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                               [this] { return searchDone; });
}

void TEngineProtocol::Finish() {
    // Commands still waiting are dropped without an answer.
    queue.clear();
    queuedBytes = 0;
    // Makes a second call do nothing more, as when quit is followed by the destructor.
    if (!worker.joinable()) return;
    RequestStop();
    worker.join();
    if (timer.joinable()) timer.join();
}
