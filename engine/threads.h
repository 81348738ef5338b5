#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/board.h"
#include "core/movegen.h"
#include "core/position.h"

class TSearcher;
class TKillers;

// Helper searchers for a shared-table search (lazy SMP): while the main searcher iterates,
// every helper iterates on the same root on its own thread, with its own generator, killers
// and per-ply storage, and all of them read and write the one table. Helpers start up to three
// iterations deeper than the main searcher, so that they fill the table ahead of it, and at
// every table node a searcher defers a move whose position another searcher is inside of. The
// search ends when the main searcher ends, or when any searcher completes the depth limit; its move
// is the one of the deepest iteration completed (the main searcher's on a tie).
//
// Threads and searchers are made by SetThreads, outside any search; a search itself only
// wakes and waits. A count that needs more threads than can be made is refused whole: the
// helpers already running stay as they were.
class TSearchThreads {
  public:
    static const int MAX_THREADS = 256;

    TSearchThreads() = default;
    ~TSearchThreads();
    TSearchThreads(const TSearchThreads&) = delete;
    TSearchThreads& operator=(const TSearchThreads&) = delete;

    // threads in 1..MAX_THREADS, the main searcher's thread included; never during a search.
    // False when a thread cannot be started; the old count is kept.
    bool SetThreads(int threads);
    int Threads() const { return helperCount + 1; }

    // Called by the main searcher around its iterations.
    void Start(class TSearcher& main, const int* board, TPlayer player);
    // Stops and waits for the helpers, then gives main the deepest result: its move in moveOut,
    // and the report on it with the counters of every searcher added up.
    void Finish(class TSearcher& main, int* moveOut);

    // Of the last search: the most nodes one searcher visited. With every thread on a core of
    // its own, the search took about as long as one searcher takes for that many nodes.
    long long longestNodes = 0;

  private:
    struct THelper {
        class TSearcher* searcher = nullptr;
        class TMoveGenerator* generator = nullptr;
        class TKillers* killers = nullptr;
        bool firstIteration = true;
        std::atomic<bool> moveReady{false};
        std::thread thread;
        unsigned seen = 0;  // the last search this helper took part in
    };
    void Run(int index);
    // Ends and frees the helpers from index keep on.
    void StopHelpers(int keep);

    THelper* helpers[MAX_THREADS - 1] = {};
    int helperCount = 0;  // helpers made; their threads run

    std::atomic<bool> stopAll{false};
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    unsigned generation = 0;    // counts searches started
    int running = 0;            // helpers still searching
    int keep = 0;               // helpers from this index on end
    TPosition root{{}, WHITE};  // what the helpers search next
    int maxIterDepth = 0;
};
