/*
 * Keeps a set of helper threads asleep between searches and runs them beside the main searcher.
 * SetThreads makes the helpers, Start publishes a root and raises generation, and each Run loop
 * copies that root, searches it and lowers running. Finish raises stopAll, waits for running to
 * reach zero and only then reads the helpers' results. The mutex guards keep, generation, running
 * and the root, and each Start needs its Finish before the next Start or SetThreads.
 */
#include "engine/threads.h"

#include "core/move.h"
#include "core/movegen.h"
#include "core/threadstart.h"
#include "engine/killers.h"
#include "engine/searcher.h"

TSearchThreads::~TSearchThreads() {
    StopHelpers(0);
}

void TSearchThreads::StopHelpers(int first) {
    {
        // Changed under the mutex so that a helper between testing its condition and falling
        // asleep cannot miss the wake-up. The lock is released before the joins, because a waking
        // helper needs it to leave.
        std::lock_guard<std::mutex> lock(mutex);
        keep = first;
    }
    wake.notify_all();
    for (int i = first; i < helperCount; i++) {
        THelper* h = helpers[i];
        // The thread must be over before its searcher, generator and killers are freed. A helper
        // whose thread failed to start has nothing to join.
        if (h->thread.joinable()) h->thread.join();
        delete h->searcher;
        delete h->generator;
        delete h->killers;
        delete h;
        helpers[i] = nullptr;
    }
    if (helperCount > first) helperCount = first;
}

bool TSearchThreads::SetThreads(int threads) {
    if (threads < 1) threads = 1;
    if (threads > MAX_THREADS) threads = MAX_THREADS;
    // The main searcher counts as one thread, so 4 threads mean 3 helpers.
    const int old = helperCount, wanted = threads - 1;
    if (wanted <= old) {
        StopHelpers(wanted);
        return true;
    }
    unsigned current;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Raised before any new thread starts; otherwise a new helper would find its index at or
        // above keep and end at once.
        keep = wanted;
        current = generation;
    }
    for (int i = old; i < wanted; i++) {
        THelper* h = new THelper;
        h->searcher = new class TSearcher;
        h->generator = new class TMoveGenerator;
        h->killers = new class TKillers;
        h->searcher->Generator = h->generator;
        h->searcher->Killers = h->killers;
        h->searcher->firstIteration = &h->firstIteration;
        h->searcher->StopAll = &stopAll;
        h->searcher->Host.MoveReady = &h->moveReady;
        h->searcher->Host.Progress = IgnoreProgress;
        // A new helper waits for the next search, not for one already over.
        h->seen = current;
        // Stored and counted before the thread starts, since Run looks itself up by index and
        // StopHelpers must also free this helper if the start fails.
        helpers[i] = h;
        helperCount = i + 1;
        // The thread last: it reads only its own, finished helper.
        if (!StartThread(h->thread, &TSearchThreads::Run, this, i)) {
            // Going from 4 threads to 8, a failure at index 5 ends helpers 3 to 5 and leaves 0 to
            // 2 running.
            StopHelpers(old);
            return false;
        }
    }
    return true;
}

void TSearchThreads::Run(int index) {
    THelper& h = *helpers[index];
    unsigned seen = h.seen;
    TPosition at;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [&] { return index >= keep || generation != seen; });
            if (index >= keep) return;
            seen = generation;
            // A copy of its own, as the search makes its moves on the board it is given.
            at = root;
            h.searcher->maxIterDepth = maxIterDepth;
        }
        // The helpers start from zero to three iterations deeper than the main searcher, one
        // more with each helper and round again, so that most of them fill the table ahead.
        const int first = 9 + 2 * ((index + 1) % 4);
        // Indexes 0, 1, 2 and 3 start at 11, 13, 15 and 9 plies, and index 4 at 11 again.
        h.searcher->HelperIterations(at.Board, at.Turn, first);
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (--running == 0) done.notify_all();
        }
    }
}

void TSearchThreads::Start(class TSearcher& main, const int* board, TPlayer player) {
    if (helperCount == 0) return;
    main.StopAll = &stopAll;
    // Still set from the last Finish, so it must be cleared before generation wakes the helpers,
    // or they would stop at once.
    stopAll.store(false);
    {
        std::lock_guard<std::mutex> lock(mutex);
        root.Set(board, player);
        maxIterDepth = main.maxIterDepth;
        for (int i = 0; i < helperCount; i++) {
            helpers[i]->searcher->Host.StopRequest = main.Host.StopRequest;
            helpers[i]->searcher->Host.ClockMs = main.Host.ClockMs;
        }
        running = helperCount;
        generation++;
    }
    wake.notify_all();
}

void TSearchThreads::Finish(class TSearcher& main, int* moveOut) {
    if (helperCount == 0) return;
    stopAll.store(true);
    {
        std::unique_lock<std::mutex> lock(mutex);
        done.wait(lock, [this] { return running == 0; });
    }
    // stopAll stays set until the next Start, so main must let go of it or its next search without
    // helpers would see a stop.
    main.StopAll = nullptr;

    class TSearcher* best = &main;
    long long nodes = main.nodes, evals = main.evals;
    int maxPly = main.maxPly;
    // Taken before main.nodes becomes the sum of all searchers.
    longestNodes = main.nodes;
    for (int i = 0; i < helperCount; i++) {
        class TSearcher* s = helpers[i]->searcher;
        // Strictly deeper, so main wins a tie, and among equal helpers the first: main at 13 and
        // helpers at 13, 15 and 15 give the second helper.
        if (s->completedDepth > best->completedDepth) best = s;
        if (s->nodes > longestNodes) longestNodes = s->nodes;
        nodes += s->nodes;
        evals += s->evals;
        if (s->maxPly > maxPly) maxPly = s->maxPly;
    }
    // The totals go into main before WriteReport, which prints main's own counters.
    main.nodes = nodes;
    main.evals = evals;
    main.maxPly = maxPly;
    // Before any iteration is done, the report and move stay the preliminary search's.
    if (best->completedDepth == 0) return;
    CopyMove(moveOut, best->completedInfo.move);
    main.iterDepth = best->completedDepth;
    main.WriteReport(best->completedInfo, true);
    main.completedDepth = best->completedDepth;
    main.resultScore = best->completedInfo.score;
}
