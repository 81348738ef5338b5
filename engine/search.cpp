/*
 * Runs a search request on one of two engines and gives both results the same form. RunSearch
 * clears the result, settles a position without moves itself, then hands over to RunClassic, which
 * lends the request's flags and sink to the global TSearcher, or to RunStrong, which can try the
 * opening book before searching. The strong engine is made on demand, so settings chosen earlier
 * are kept in Strong and applied then. The other functions manage the hash tables, threads, book
 * and network that searches share; SetHashSize frees the table a classic search uses, so such
 * changes belong between searches.
 */
#include "engine/search.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <new>

#include "core/notation.h"
#include "engine/evaluation.h"
#include "engine/hashtable.h"
#include "engine/searchconst.h"
#include "engine/searcher.h"
#include "engine/threads.h"
#include "strong/bitmovegen.h"
#include "strong/bitmovetext.h"
#include "strong/bitposition.h"
#include "strong/book.h"
#include "strong/bookplace.h"
#include "strong/network.h"
#include "strong/search.h"

namespace {

// The strong engine's table when nobody asked for another size.
constexpr int STRONG_DEFAULT_HASH_MB = 64;

// The classic search's pool; SetThreads lets TSearcher.Pool point to it only when more than one
// thread runs.
TSearchThreads SearchThreads;

// The strong engine's search, made on first use (a program that never asks for it holds no
// table of it) and kept, with its table and threads, to the end of the program.
struct TStrongEngine {
    strong::Search* search = nullptr;
    int threads = 1;                      // asked for, also before it was made
    int hashMb = STRONG_DEFAULT_HASH_MB;  // likewise
    ~TStrongEngine() { delete search; }
};
TStrongEngine Strong;

strong::Book StrongBook;
// Starts from the clock so that runs choose differently; SetBookSeed makes the choices repeatable.
uint64_t BookDraws =
    uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^ 0x9E3779B97F4A7C15ull;

// Makes the engine on the first successful call and returns that one afterwards. Null means that
// the memory, the table size or the threads were refused; nothing is stored then, so the next call
// tries again.
strong::Search* StrongSearch() {
    if (Strong.search != nullptr) return Strong.search;
    strong::Search* search = new (std::nothrow) strong::Search();
    if (search == nullptr) return nullptr;
    // Counts on a new Search starting with STRONG_DEFAULT_HASH_MB and one thread; only other
    // settings are applied.
    if ((Strong.hashMb != STRONG_DEFAULT_HASH_MB && !search->SetHashMb(Strong.hashMb)) ||
        (Strong.threads > 1 && !search->SetThreads(Strong.threads))) {
        delete search;
        return nullptr;
    }
    Strong.search = search;
    return search;
}

// Formatting without allocation: the texts are made on the searching thread.
struct TText {
    char* at;
    char* end;

    // at rests on the terminating zero, which the next text overwrites. snprintf returns the
    // length it would have needed, hence the cap: with 10 bytes left and 25 wanted, at stops at
    // end - 1, and later calls have room for the zero alone.
    void Add(const char* format, auto... values) {
        if (at >= end) return;
        const int n = std::snprintf(at, size_t(end - at), format, values...);
        if (n > 0) at = std::min(at + n, end - 1);
    }
};

// "11-15", "15x24", "22x15x8", as FullMoveText writes them.
void AddFullMove(TText& text, const int* move) {
    const int length = MoveLength(move);
    text.Add("%d", PublicSquare(move[0]));
    if (length == 2) {
        text.Add("-%d", PublicSquare(move[1]));
        return;
    }
    // A capture lists its origin, then captured square and landing in turn, so the landings are at
    // 2, 4 and so on. A double jump has length 5 and prints three squares.
    for (int i = 2; i < length; i += 2) text.Add("x%d", PublicSquare(move[i]));
}

// A score in the words of the classic's reports; a win or loss as the plies to the game's end.
void AddScore(TText& text, int score) {
    if (score > SEARCH_WIN_THRESHOLD)
        text.Add("win in %d", PliesToEnd(score));
    else if (score < -SEARCH_WIN_THRESHOLD)
        text.Add("lose in %d", PliesToEnd(score));
    else
        text.Add("%d", score);
}

// Two significant digits rather than two decimals: 1234 ms gives 1.2 sec and 50 ms gives 0.05 sec.
void AddSeconds(TText& text, int ms) {
    text.Add("%.2g sec", double(ms) * 0.001);
}

// The side to move has no moves left and so has lost; the other side is named.
const char* WinnerText(TPlayer toMove) {
    return toMove == BLACK ? "White wins" : "Black wins";
}

// The classic's progress texts, handed to the request's own sink.
void ClassicProgress(void* context, const char* text) {
    // context is the request RunClassic stored as ProgressContext. The classic reports text alone,
    // so the numbers are 0 and there is no line.
    const TSearchRequest& request = *static_cast<const TSearchRequest*>(context);
    const TSearchProgress progress{TEngineKind::Classic, text, 0, 0, 0, 0, 0, nullptr, 0};
    request.progress(request.progressContext, progress);
}

// TSearcher is global and takes its hooks from Host, so the four pointers are saved, replaced
// where the request brings its own, and put back after the search. Otherwise Host would keep
// pointing into a request that may no longer exist.
bool RunClassic(const TSearchRequest& request, TSearchResult& result) {
    const auto start = std::chrono::steady_clock::now();
    TEngineHost& host = TSearcher.Host;
    std::atomic<bool>* const stop = host.StopRequest;
    std::atomic<bool>* const moveReady = host.MoveReady;
    void (*const progress)(void*, const char*) = host.Progress;
    void* const progressContext = host.ProgressContext;
    if (request.stop != nullptr) host.StopRequest = request.stop;
    if (request.moveReady != nullptr) host.MoveReady = request.moveReady;
    // Sink and context change together, since ClassicProgress reads its context as a request.
    if (request.progress != nullptr) {
        host.Progress = ClassicProgress;
        host.ProgressContext = const_cast<TSearchRequest*>(&request);
    }

    int board[BOARD_SIZE];
    CopyBoard(board, request.position.Board);
    // Of the limits only these two are handed to the classic. Move time and clocks have to act
    // through the stop flag; ClassicStopAfterMs works out the delay for that.
    TSearcher.timeLimit = request.limits.levelTime;
    TSearcher.maxIterDepth = request.limits.depth;
    TSearcher.GetComputerMoveHash(board, request.position.Turn, result.move);

    host.StopRequest = stop;
    host.MoveReady = moveReady;
    host.Progress = progress;
    host.ProgressContext = progressContext;

    result.hasMove = true;
    // With one legal move nothing is searched and the counters are the last search's.
    result.onlyMove = TSearcher.moveLists[0].NumMoves == 1;
    result.nodes = result.onlyMove ? 0 : TSearcher.nodes;
    result.score = TSearcher.resultScore;
    result.depth = result.onlyMove                ? 0
                   : TSearcher.completedDepth > 0 ? TSearcher.completedDepth
                                                  : 2;
    result.selDepth = result.onlyMove ? 0 : TSearcher.maxPly;
    // The line starts as the move alone; CompleteLine extends exactly such one-move lines.
    CopyMove(result.line[0], result.move);
    result.lineLength = 1;
    result.timeMs = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count());
    std::snprintf(result.report, sizeof result.report, "%s", TSearcher.moveInfoStr);
    return true;
}

// The strong engine scores a loss p plies on as p - 10000, the classic as p - 10001.
int ClassicScore(int strongScore) {
    // A loss 4 plies on comes in as -9996 and leaves as -9997, and a win of 9996 becomes 9997.
    // Ordinary scores pass unchanged.
    if (strongScore > WIN_THRESHOLD) return strongScore + 1;
    if (strongScore < -WIN_THRESHOLD) return strongScore - 1;
    return strongScore;
}

// The line in core moves, as far as each move is one of its position's.
int CoreLine(strong::Position at, const strong::Move* line, int length,
             int (*out)[MOVE_BUFFER_LENGTH]) {
    // at is the function's own copy and advances with the line, because each move is converted in
    // the position it is played in. The first move that fails to convert ends the line, and the
    // count returned covers only those before it.
    int k = 0;
    for (; k < length && k < MAX_LINE_PLIES; k++) {
        if (strong::CoreMove(at, line[k], out[k], MOVE_BUFFER_LENGTH) == 0) break;
        at = at.After(line[k]);
    }
    return k;
}

// The keys of the game's positions before the root, oldest first, the last kMaxGamePlies of
// them, and how many of the last plies were reversible (no capture, no man moved).
uint64_t HistoryRing[strong::kMaxGamePlies];
// HistoryRing is overwritten in a circle during the replay; the kept keys are then unrolled into
// this array, oldest first.
uint64_t HistoryKeys[strong::kMaxGamePlies];

// Replays the game with the strong generator and checks that it ends in root. False means that a
// move was not legal or the final position differs, and both counts are then 0. A missing start
// board is an empty history and succeeds.
bool ReadHistory(const TGameHistory& history, const strong::Position& root, int& count,
                 int& reversible) {
    count = reversible = 0;
    if (history.startBoard == nullptr) return true;
    strong::Position at = strong::Position::FromBoard(history.startBoard, history.startSide);
    strong::MoveList list;
    int played = 0, sinceIrreversible = 0;
    for (int i = 0; i < history.moveCount; i++) {
        strong::GenerateMoves(at, list);
        strong::Move move;
        if (!strong::FindCoreMove(at, list, history.moves[i], &move)) return false;
        // Stored before the move is made, so root, reached by the last move, is not part of its
        // own history.
        HistoryRing[played % strong::kMaxGamePlies] = at.key;
        played++;
        // Has to be asked before at advances, while the piece still stands on move.from.
        const bool man = (at.Men(at.side) & strong::Bit(move.from)) != 0;
        // After a capture or a man's move no earlier position can come back, so the count
        // restarts.
        sinceIrreversible = move.IsCapture() || man ? 0 : sinceIrreversible + 1;
        at = at.After(move);
    }
    if (!(at == root)) return false;
    count = std::min(played, strong::kMaxGamePlies);
    // With a ring of 4 and 6 plies played, count is 4 and the slots are read as 2, 3, 0, 1.
    for (int j = 0; j < count; j++)
        HistoryKeys[j] = HistoryRing[(played - count + j) % strong::kMaxGamePlies];
    reversible = sinceIrreversible;
    return true;
}

// Translates the request's limits. A negative time there means not given, while a given time of 0
// is raised to 1 ms so that it still limits the search.
strong::Limits StrongLimits(const TSearchLimits& given, TPlayer side) {
    strong::Limits limits;
    limits.depth = std::min(given.depth, MAX_STRONG_DEPTH);
    limits.nodes = given.nodes;
    // 0 is "none" to the strong engine.
    if (given.moveTimeMs >= 0) limits.moveTimeMs = std::max(1, given.moveTimeMs);
    bool clock = false;
    for (int p = 0; p < 2; p++) {
        if (given.timeLeftMs[p] < 0) continue;
        limits.timeLeftMs[p] = std::max(1, given.timeLeftMs[p]);
        limits.incrementMs[p] = std::max(0, given.incrementMs[p]);
        // Only the mover's clock counts as a limit; the opponent's is passed on but bounds
        // nothing.
        clock = clock || p == side;
    }
    limits.movesToGo = clock ? given.movesToGo : 0;
    const bool bounded = given.depth > 0 || given.nodes > 0 || given.moveTimeMs >= 0 || clock;
    // An explicit limit beats infinite, so infinite with depth 8 runs as depth 8. levelTime counts
    // only when neither is given: 0 or less means depth 2, the time of INFINITE_LEVEL or more
    // means no end, and a time between is in seconds, 5 becoming 5000 ms.
    if (given.infinite) {
        limits.infinite = !bounded;
    } else if (!bounded) {
        // A level's time, as the window program's levels give it.
        if (given.levelTime <= 0)
            limits.depth = 2;
        else if (given.levelTime >= LevelTime(INFINITE_LEVEL))
            limits.infinite = true;
        else
            limits.moveTimeMs = given.levelTime * 1000;
    }
    return limits;
}

// Carries what StrongProgress needs through the search's untyped context. It lives on RunStrong's
// stack, which lasts as long as Run does.
struct TStrongRun {
    const TSearchRequest* request;
    const strong::Position* root;
    TSearchResult* result;  // its line holds each report's line meanwhile
    // Rewritten by each report, so a sink that keeps the text has to copy it.
    char text[512];
};

void StrongProgress(void* context, const strong::Progress& p) {
    TStrongRun& run = *static_cast<TStrongRun*>(context);
    const int length = CoreLine(*run.root, p.pv, p.pvLength, run.result->line);
    const int score = ClassicScore(p.score);
    TText text{run.text, run.text + sizeof run.text};
    text.Add("Depth:%d/%d  Score=", p.depth, p.selDepth);
    AddScore(text, score);
    text.Add(" ");
    for (int i = 0; i < length; i++) {
        text.Add(" ");
        AddFullMove(text, run.result->line[i]);
    }
    text.Add("  ");
    AddSeconds(text, p.timeMs);
    text.Add("  Nodes:%lld", p.nodes);
    const TSearchProgress progress{
        TEngineKind::Strong, run.text, p.depth, p.selDepth, score, p.nodes, p.timeMs,
        run.result->line,    length};
    const TSearchRequest& request = *run.request;
    // Without a sink in the request, the host's gets the text alone.
    if (request.progress != nullptr)
        request.progress(request.progressContext, progress);
    else
        TSearcher.Host.Progress(TSearcher.Host.ProgressContext, run.text);
}

// The book's move of root as the result of a search that searched nothing; false when the
// book has none.
bool BookResult(const strong::Position& root, TSearchResult& result) {
    strong::Move move;
    // Probe mixes the seed with the position, so steps of one odd constant are seeds enough.
    BookDraws += 0x9E3779B97F4A7C15ull;
    // A book move that cannot be put in core form counts as a miss, and RunStrong goes on to
    // search.
    if (!StrongBook.Probe(root, BookDraws, move) ||
        strong::CoreMove(root, move, result.move, MOVE_BUFFER_LENGTH) == 0)
        return false;
    // Score, depths, nodes and time keep the zeros RunSearch gave them.
    result.hasMove = result.fromBook = true;
    result.onlyMove = false;
    CopyMove(result.line[0], result.move);
    result.lineLength = 1;
    char shortMove[32];
    std::snprintf(result.report, sizeof result.report, "%s  book",
                  FormatMove(result.move, shortMove));
    return true;
}

bool RunStrong(const TSearchRequest& request, const strong::Position& root, TSearchResult& result) {
    // The engine is needed even if the book will answer, so a failure here ends the request
    // without a move.
    strong::Search* search = StrongSearch();
    if (search == nullptr) {
        std::snprintf(result.report, sizeof result.report,
                      "the strong engine cannot have its table or threads");
        return false;
    }
    int count = 0, reversible = 0;
    // A history that does not lead to root is dropped whole, and the search runs as if the game
    // began here.
    if (!ReadHistory(request.history, root, count, reversible)) count = reversible = 0;
    // Set for every run, also when empty, so that an earlier game's keys do not stay in force.
    search->SetHistory(HistoryKeys, count, reversible);

    std::atomic<bool>* stop = request.stop != nullptr ? request.stop : TSearcher.Host.StopRequest;
    std::atomic<bool>* moveReady =
        request.moveReady != nullptr ? request.moveReady : TSearcher.Host.MoveReady;
    // A stop asked for from here on ends the search with the best move it has.
    stop->store(false);
    // Can be set before the search has begun, because even a search without a result is followed
    // by the fallback to list[0].
    moveReady->store(true);
    if (request.book && BookResult(root, result)) return true;
    TStrongRun run{&request, &root, &result, {}};
    const strong::Result found = search->Run(
        root, StrongLimits(request.limits, request.position.Turn), stop, StrongProgress, &run);

    // list[0] exists, since RunSearch turns away positions without moves.
    strong::MoveList list;
    strong::GenerateMoves(root, list);
    // The engine's move, or any legal one should it give none.
    if (!found.hasMove || strong::CoreMove(root, found.best, result.move, MOVE_BUFFER_LENGTH) == 0)
        strong::CoreMove(root, list[0], result.move, MOVE_BUFFER_LENGTH);
    result.hasMove = true;
    result.onlyMove = list.size == 1;
    result.score = ClassicScore(found.score);
    result.depth = found.depth;
    result.selDepth = found.selDepth;
    result.lineLength = CoreLine(root, found.pv, found.pvLength, result.line);
    // The line must open with the move reported. If the engine's line is empty or starts
    // otherwise, it shrinks to that single move.
    if (result.lineLength == 0 || !SameMove(result.line[0], result.move)) {
        CopyMove(result.line[0], result.move);
        result.lineLength = 1;
    }
    result.nodes = found.nodes;
    result.timeMs = found.timeMs;

    TText text{result.report, result.report + sizeof result.report};
    char shortMove[32];
    text.Add("%s  Score=", FormatMove(result.move, shortMove));
    AddScore(text, result.score);
    text.Add("  Depth:%d/%d  ", result.depth, result.selDepth);
    AddSeconds(text, result.timeMs);
    text.Add("  Nodes:%lld", result.nodes);
    // Shorter searches show no rate, which also keeps 0 out of the division. 2500000 nodes in 1250
    // ms give 2000000 n/s.
    if (result.timeMs >= 1000)
        text.Add(" %lld n/s", result.nodes * 1000 / (long long)result.timeMs);
    return true;
}

}  // namespace

const char* EngineName(TEngineKind kind) {
    return kind == TEngineKind::Strong ? "strong" : "classic";
}

// Names match exactly, in lower case; for an unknown name kind keeps its value.
bool ParseEngineName(std::string_view name, TEngineKind& kind) {
    if (name == "classic")
        kind = TEngineKind::Classic;
    else if (name == "strong")
        kind = TEngineKind::Strong;
    else
        return false;
    return true;
}

// level has to be a valid index of LEVELS; the time is in seconds.
int LevelTime(int level) {
    return LEVELS[level].TimeLimit;
}

// False means there is no move to play: the side to move has lost, or the strong engine could not
// be made. The report says which.
bool RunSearch(const TSearchRequest& request, TSearchResult& result) {
    // Cleared first because not every path fills every field; a book answer, for one, sets no
    // score or depth.
    result.hasMove = result.onlyMove = result.fromBook = false;
    for (int& m : result.move) m = 0;
    result.score = result.depth = result.selDepth = result.lineLength = result.timeMs = 0;
    result.nodes = 0;
    result.report[0] = '\0';
    const strong::Position root = strong::Position::FromCore(request.position);
    if (!strong::HasMoves(root)) {
        std::snprintf(result.report, sizeof result.report, "%s", WinnerText(request.position.Turn));
        return false;
    }
    if (request.engine == TEngineKind::Strong) return RunStrong(request, root, result);
    return RunClassic(request, result);
}

// Gives the milliseconds after which to stop a classic search, negative when neither a move time
// nor the mover's clock is set. A clock is shared out over movesToGo, or 30 moves if that is not
// given, plus three quarters of the increment: 60000 ms left with an increment of 1000 give 2000 +
// 750 = 2750.
int ClassicStopAfterMs(const TSearchLimits& limits, TPlayer side) {
    long long ms = limits.moveTimeMs;
    const long long left = limits.timeLeftMs[side];
    if (left >= 0) {
        const int moves = limits.movesToGo > 0 ? limits.movesToGo : 30;
        // The clamp that follows allows left - 50 above 100 ms and half of left below, so 80 ms
        // left permit at most 40, and an empty clock still gives 1.
        long long share = left / moves + (long long)std::max(0, limits.incrementMs[side]) * 3 / 4;
        // Some time kept back for the answer to reach the clock.
        share = std::clamp(share, 1LL, std::max(1LL, left > 100 ? left - 50 : left / 2));
        // With both a move time and a clock, the shorter one decides.
        ms = ms < 0 ? share : std::min(ms, share);
    }
    return int(ms);
}

// Extends a one-move line up to plies moves by following the best moves stored in the classic's
// hash table. Longer lines and results without a move stay as they are.
void CompleteLine(const TPosition& root, TSearchResult& result, int plies) {
    if (!result.hasMove || result.lineLength != 1) return;
    plies = std::min(plies, MAX_LINE_PLIES);
    TPosition at = root;
    at.Play(result.line[0]);
    TMoveList list;
    for (int ply = 1; ply < plies; ply++) {
        TMoveGenerator.MakeMoveList(at.Board, at.Turn, &list);
        if (list.NumMoves == 0) break;
        int index = 0;
        // A forced move is taken without asking the table, so a missing entry there does not cut
        // the line short.
        if (list.NumMoves > 1) {
            int key1 = 0, key2 = 0;
            HashTable->GenerateKey(at.Board, at.Turn, key1, key2);
            THashEntry entry;
            entry.lock = key2;
            if (!HashTable->Seek(entry, key1)) break;
            index = entry.bestMoveIndex;
            // bestMoveIndex counts in the order MakeMoveList generates; one outside this list
            // names no move here and ends the line.
            if (index < 0 || index >= list.NumMoves) break;
        }
        CopyMove(result.line[result.lineLength++], list.Moves[index]);
        at.Play(list.Moves[index]);
    }
}

int StaticEvaluation(const TPosition& position, TEngineKind engine) {
    if (engine == TEngineKind::Strong) {
        // If the strong engine cannot be made, the classic evaluation below answers instead.
        if (const strong::Search* search = StrongSearch())
            return search->Evaluate(strong::Position::FromCore(position));
    }
    int board[BOARD_SIZE];
    CopyBoard(board, position.Board);
    TMaterial material;
    material.SetBoard(board);
    return material.GetPosEval(position.Turn, board) + material.GetMatEval(position.Turn);
}

void ClearTables() {
    if (HashTable != nullptr) HashTable->Flush();
    // Tests the pointer instead of calling StrongSearch, which would build an engine just to empty
    // it.
    if (Strong.search != nullptr) Strong.search->Clear();
}

// Makes the strong engine ahead of its first search, so that a refusal shows up here; the classic
// needs no such step.
bool PrepareEngine(TEngineKind engine) {
    return engine == TEngineKind::Classic || StrongSearch() != nullptr;
}

// Both engines take the new count or neither does. A strong engine not yet made has no say; it
// gets the remembered count when StrongSearch creates it.
bool SetThreads(int threads) {
    const int old = SearchThreads.Threads();
    bool started = SearchThreads.SetThreads(threads);
    if (started && Strong.search != nullptr && !Strong.search->SetThreads(threads)) {
        // Refused whole: the classic goes back to its count (fewer threads always stop).
        SearchThreads.SetThreads(old);
        started = false;
    }
    // Follows the count now running, after a refusal as well as a success.
    TSearcher.Pool = SearchThreads.Threads() > 1 ? &SearchThreads : nullptr;
    if (started) Strong.threads = threads;
    return started;
}

int Threads() {
    return SearchThreads.Threads();
}

// The new table is made before the old one is freed, so a refusal at either step leaves the old
// table and size in force. Memory has to hold both for a moment, and the classic's stored entries
// are lost.
bool SetHashSize(int megabytes) {
    THashTable* table = THashTable::Create(THashTable::BucketsForMegabytes(megabytes));
    if (table == nullptr) return false;
    if (Strong.search != nullptr && !Strong.search->SetHashMb(megabytes)) {
        delete table;
        return false;
    }
    delete HashTable;
    HashTable = table;
    Strong.hashMb = megabytes;
    return true;
}

long long HashEntries() {
    // The cast comes first so that the product is formed in long long and does not overflow an
    // int.
    return (long long)HashTable->bucketCount * HashTable->bucketSize;
}

int StrongHashMegabytes() {
    return Strong.hashMb;
}

bool LoadBook(const std::string& path, std::string& error) {
    return StrongBook.Load(path, error);
}

// False with an empty path means no book was found; with a path, that book failed to load.
bool LoadFoundBook(std::string& path, std::string& error) {
    path = strong::FindBook();
    return !path.empty() && StrongBook.Load(path, error);
}

void CloseBook() {
    StrongBook.Clear();
}

// Scores in the strong engine's table came from the previous evaluation and would mix with the new
// network's, so a successful load clears them.
bool LoadNetwork(const std::string& path, std::string& error) {
    if (!strong::Network::Default().Load(path.c_str(), error)) return false;
    if (Strong.search != nullptr) Strong.search->Clear();
    return true;
}

// Returns an empty text on success, else the reason. Every failure passes through UnloadNetwork,
// so that evaluation by hand, as the text announces, is what really happens even if another
// network was loaded before.
std::string LoadShippedNetwork() {
    const std::string path = strong::FindNet();
    std::string error;
    if (path.empty())
        error = std::string("no network ") + strong::kNetFileName +
                " beside the program, in ../share/quorl from it or in the user's data folder";
    else if (LoadNetwork(path, error))
        return {};
    UnloadNetwork();
    return error + "; the strong engine evaluates by hand";
}

void UnloadNetwork() {
    strong::Network::Default().Unload();
    // The table's scores were made with the network and do not fit evaluation by hand.
    if (Strong.search != nullptr) Strong.search->Clear();
}

bool NetworkLoaded() {
    return strong::Network::Default().Loaded();
}

int BookEntries() {
    return StrongBook.Size();
}

// BookResult adds a fixed step before each probe, so the same seed repeats the same series of
// draws.
void SetBookSeed(uint64_t seed) {
    BookDraws = seed;
}
