#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/board.h"
#include "core/movegen.h"
#include "core/position.h"

// The one way every program searches a position, whichever engine stands behind it: the
// engine of quorl's levels ("classic", TSearcher with its table, killers and helper threads)
// or the strong engine (strong::Search, its own table and threads). Each engine keeps its
// table from one search to the next; one search runs at a time in a process.

enum class TEngineKind { Classic, Strong };

// "classic" or "strong".
const char* EngineName(TEngineKind kind);
// False, kind unchanged, for any other word.
bool ParseEngineName(std::string_view name, TEngineKind& kind);

// Time value of level 0 Easy ... 7 Infinite, in seconds.
int LevelTime(int level);
inline constexpr int INFINITE_LEVEL = 7;

// The longest line a result or a progress report holds, in plies.
inline constexpr int MAX_LINE_PLIES = 128;
// Deepest nominal depth each engine takes, in plies.
inline constexpr int MAX_CLASSIC_DEPTH = 47;
inline constexpr int MAX_STRONG_DEPTH = 100;

// Where the search ends; whichever limit comes first.
struct TSearchLimits {
    // Seconds, a level's time value. The classic starts no iteration once it has passed; the
    // strong engine, given no other limit, takes it as its time for the move (Easy: two
    // plies; the Infinite level's value: until stopped).
    int levelTime = 36000000;
    int moveTimeMs = -1;  // time for this move; -1 none (see ClassicStopAfterMs)
    int depth = 0;        // nominal plies; 0 none
    long long nodes = 0;  // the strong engine only; 0 none
    bool infinite = false;
    // A game clock, by TPlayer: time left and increment in ms (-1: no clock), and the moves
    // until the next time control (0: the rest of the game).
    int timeLeftMs[2] = {-1, -1};
    int incrementMs[2] = {0, 0};
    int movesToGo = 0;
};

// The game before the searched position: where it began and the moves played from there to
// it, so that the strong engine knows repetitions and the forty-move count. The classic
// engine does not look at it. A history that does not lead to the position is ignored.
struct TGameHistory {
    const int* startBoard = nullptr;  // BOARD_SIZE ints; null for no history
    TPlayer startSide = BLACK;
    const int* const* moves = nullptr;  // each zero-terminated
    int moveCount = 0;
};

// One report while a search runs.
struct TSearchProgress {
    TEngineKind engine;
    // A line for a status bar: the classic's own progress text ("Best 11-15(1/7) Score=…"),
    // or the strong engine's iteration ("Depth:12/20  Score=35  11-15 23-19 …").
    const char* text;
    // The strong engine's iteration (zero for the classic): score as TSearchResult's.
    int depth;
    int selDepth;
    int score;
    long long nodes;
    int timeMs;
    const int (*line)[MOVE_BUFFER_LENGTH];
    int lineLength;
};
using TSearchProgressFn = void (*)(void* context, const TSearchProgress& progress);

struct TSearchRequest {
    TEngineKind engine = TEngineKind::Classic;
    TPosition position{{}, BLACK};
    TGameHistory history;
    TSearchLimits limits;
    // The flags of Force Move: the search clears stop when it begins, sets moveReady once a
    // move is ready, and from then on ends at once when stop is set (the strong engine has a
    // move ready from the start). Null: the host's (engine/host.h) as bound at start-up.
    std::atomic<bool>* stop = nullptr;
    std::atomic<bool>* moveReady = nullptr;
    // Called on the searching thread; null: the text goes to the host's progress sink.
    TSearchProgressFn progress = nullptr;
    void* progressContext = nullptr;
    // A move to play in a game: the strong engine takes it from its opening book, when one is
    // read and holds the position, instead of searching.
    bool book = false;
};

// A score of TSearchResult beyond this is a win or a loss, and PliesToEnd says how far: the
// plies until the losing side has no move.
inline constexpr int SEARCH_WIN_THRESHOLD = 9500;
constexpr int PliesToEnd(int score) {
    return score > 0 ? 10001 - score : 10001 + score;
}

struct TSearchResult {
    bool hasMove = false;
    bool onlyMove = false;              // the one legal move, played without a search
    int move[MOVE_BUFFER_LENGTH] = {};  // zero-terminated
    // For the side to move, a man 100; a side without a move p plies on scores p - 10001
    // (so a win p plies on scores 10001 - p), for both engines.
    int score = 0;
    int depth = 0;  // deepest nominal iteration completed
    int selDepth = 0;
    // The principal variation, the move first. The classic's holds its move only until
    // CompleteLine is asked.
    int line[MAX_LINE_PLIES][MOVE_BUFFER_LENGTH] = {};
    int lineLength = 0;
    long long nodes = 0;  // classic: of the iterations (the 2-ply search not counted)
    int timeMs = 0;
    // The report on the move: the classic's moveInfoStr, or the strong engine's line in the
    // same words ("11-15  Score=35  Depth:14/22  0.52 sec  Nodes:…").
    char report[192] = {};
    // The strong engine's book gave the move: nothing was searched, the score is 0.
    bool fromBook = false;
};

// Searches the request's position to its limits. False, with hasMove false and report saying
// why, when the side to move has no move or the strong engine cannot be had.
bool RunSearch(const TSearchRequest& request, TSearchResult& result);

// The classic engine ends a move by time only at its level's iteration boundaries: a caller
// that wants a move time or a game clock stops it, as Force Move does, after this many ms
// (-1: no such limit). The strong engine keeps its time itself.
int ClassicStopAfterMs(const TSearchLimits& limits, TPlayer side);

// The classic's line after its move from its table's best moves, up to plies moves (reading
// the table marks its entries fresh, which is why it is asked for apart); the strong engine's
// line is whole already.
void CompleteLine(const TPosition& root, TSearchResult& result, int plies);

// Static evaluation for the side to move, as the engine scores a leaf.
int StaticEvaluation(const TPosition& position, TEngineKind engine);

// Both engines' tables emptied, and the strong engine's history and counters, as a new game.
void ClearTables();

// The strong engine's search is made on first use, with the threads and table size asked for
// so far; this makes it now. False when its memory or a thread cannot be had (nothing made;
// the next use tries again).
bool PrepareEngine(TEngineKind engine);

// Highest thread count and table size the programs take.
inline constexpr int MAX_THREADS = 256;
inline constexpr int MAX_HASH_MB = 65536;

// Searchers working on every search of either engine, the main one included (1 to
// MAX_THREADS); only between searches. False, with the old count kept by both, when a thread
// cannot be started.
bool SetThreads(int threads);
int Threads();

// Both engines' tables replaced by empty ones of megabytes MiB (the classic's: the largest
// power-of-two entry count that fits); false, with the old tables kept, when that memory
// cannot be had.
bool SetHashSize(int megabytes);
// Entries of the classic's table, and the strong engine's table size in MiB.
long long HashEntries();
int StrongHashMegabytes();

// The strong engine's opening book (strong/book.h), read whole. Replaces the book held; false,
// with the reason naming the file and the old book kept, when it cannot be read or is damaged.
bool LoadBook(const std::string& path, std::string& error);
// Reads the book found where the programs look for it (strong/bookplace.h: beside the program,
// in ../share/quorl from it, in the user's data folder) into path; false when there is none
// (path empty) or it cannot be read (error says why, the old book kept).
bool LoadFoundBook(std::string& path, std::string& error);
// No book: every move is searched.
void CloseBook();

// The strong engine's learned evaluation (strong/network.h), read whole; its table is emptied,
// since the scores it holds came from the other evaluation. False, with the reason naming the
// file and the evaluation in use kept, when the file cannot be read or is damaged.
bool LoadNetwork(const std::string& path, std::string& error);
// The network the programs ship, found where the book is (strong/bookplace.h), the strong
// engine's evaluation unless another is asked for. Empty when it was read; otherwise why not,
// in one line, and the hand evaluation is used.
std::string LoadShippedNetwork();
// The hand evaluation again.
void UnloadNetwork();
// Whether the strong engine evaluates with a network.
bool NetworkLoaded();
// Moves in the book held; 0 without one.
int BookEntries();
// Each choice among a position's book moves is drawn by weight from a sequence that starts at
// seed (at a seed of the clock's when the program starts), so the same seed and requests give
// the same moves.
void SetBookSeed(uint64_t seed);
