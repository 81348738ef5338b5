/*
 * Runs a root search on several workers that share one table and one SharedSearch block. Run fills
 * that block, bumps searchNumber under the mutex to wake the parked helpers, and searches with
 * worker 0 on the calling thread. When worker 0 returns, the shared stop flag goes up, and Run
 * waits for running to reach zero before it counts nodes and hands out worker 0's result. The
 * settings write the same table and shared block without a lock, so they have to be called between
 * searches.
 */
#include "strong/search.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/threadstart.h"
#include "egdb/probe.h"
#include "strong/bitmovegen.h"
#include "strong/evaluation.h"
#include "strong/network.h"
#include "strong/searchinternals.h"
#include "strong/table.h"
#include "strong/worker.h"

namespace strong {

namespace {

constexpr int kMaxThreads = 256;
constexpr int kDefaultHashMb = 64;
// Iterations stop this far below the deepest ply, which leaves room for extensions and the
// captures played out beyond the nominal depth.
constexpr int kMaxIterationDepth = kMaxPly - 16;

}  // namespace

// The first worker searches on the caller's thread; the others wait on their own threads,
// kept between searches, until a search wakes them.
struct Search::Impl {
    TranspositionTable table;
    SharedSearch shared;
    Worker* workers[kMaxThreads] = {};
    std::thread threads[kMaxThreads];
    // Written and read under the mutex, as are running and the waits on searchNumber.
    bool quit[kMaxThreads] = {};
    // Counts worker 0 too, so the helpers are 1 to threadCount - 1.
    int threadCount = 1;

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    // A number rather than a flag: each helper compares it with the last one it saw, so nothing
    // has to be reset once all have woken.
    uint64_t searchNumber = 0;
    // Helpers that have yet to finish the current search; the one that brings it to zero signals
    // done.
    int running = 0;

    Impl() {
        shared.table = &table;
        workers[0] = new Worker(0, shared);
        // Shared gets the array itself, so workers added later show up in it and only workerCount
        // needs updating.
        shared.workers = workers;
        shared.workerCount = 1;
    }
    // Helpers are joined first: they use the table, the shared block and the mutex, and destroying
    // a thread still joinable would end the program.
    ~Impl() {
        StopHelpers(1);
        delete workers[0];
    }

    // seen: the last search before the thread was made, which is not its own.
    void HelperLoop(int i, uint64_t seen) {
        std::unique_lock<std::mutex> lock(mutex);
        while (true) {
            // The test also covers a wake-up sent while this helper was still busy: the number
            // already differs, so it does not sleep through that search.
            wake.wait(lock, [&] { return quit[i] || searchNumber != seen; });
            if (quit[i]) return;
            seen = searchNumber;
            // The search runs unlocked, or the helpers would take turns and Run could not get the
            // mutex to wait on done.
            lock.unlock();
            workers[i]->Run();
            lock.lock();
            if (--running == 0) done.notify_all();
        }
    }

    // Ends the helpers from `keep` on.
    void StopHelpers(int keep) {
        for (int i = keep; i < threadCount; i++) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                // Set under the mutex so that the change cannot fall between a helper's test of it
                // and its going to sleep, which would lose the notification.
                quit[i] = true;
            }
            // All helpers wait on one condition, so waking just one might pick the wrong thread;
            // the others test and sleep again.
            wake.notify_all();
            // The worker may be deleted only after the join, since its thread reaches it through
            // workers[i].
            threads[i].join();
            delete workers[i];
            workers[i] = nullptr;
        }
        if (keep < threadCount) threadCount = keep;
        shared.workerCount = threadCount;
    }

    // Adds helpers up to count, or none: if one cannot start, its worker is deleted here and those
    // already started in this call are ended by StopHelpers. With count equal to the present
    // number the loop does nothing and the call succeeds.
    bool StartHelpers(int count) {
        const int old = threadCount;
        for (int i = old; i < count; i++) {
            workers[i] = new Worker(i, shared);
            workers[i]->Clear();
            quit[i] = false;
            // searchNumber is read here, on the caller's thread. A helper slow to start then still
            // sees the next search as new; reading it in the thread could miss that search, and
            // Run would wait for it without end.
            if (!StartThread(threads[i], &Impl::HelperLoop, this, i, searchNumber)) {
                delete workers[i];
                workers[i] = nullptr;
                StopHelpers(old);
                return false;
            }
            threadCount = i + 1;
        }
        shared.workerCount = threadCount;
        return true;
    }
};

Search::Search() : impl_(new Impl) {
    if (!impl_->table.Resize(kDefaultHashMb)) impl_->table.Resize(1);
    impl_->workers[0]->Clear();
}

Search::~Search() {
    delete impl_;
}

bool Search::SetHashMb(int megabytes) {
    if (megabytes < 1) return false;
    return impl_->table.Resize(size_t(megabytes));
}

bool Search::SetThreads(int threads) {
    if (threads < 1 || threads > kMaxThreads) return false;
    if (threads < impl_->threadCount) {
        impl_->StopHelpers(threads);
        return true;
    }
    return impl_->StartHelpers(threads);
}

int Search::Threads() const {
    return impl_->threadCount;
}

void Search::Clear() {
    impl_->table.Clear();
    for (int i = 0; i < impl_->threadCount; i++) impl_->workers[i]->Clear();
    impl_->shared.historyCount = 0;
    impl_->shared.historyReversible = 0;
}

void Search::SetHistory(const uint64_t* keys, int count, int reversiblePlies) {
    SharedSearch& shared = impl_->shared;
    if (keys == nullptr || count < 0) count = 0;
    // The most recent positions are the ones that can come back.
    const int kept = std::min(count, kMaxGamePlies);
    // With 1100 keys, kept is 1024 and the copy starts at keys + 76.
    std::copy(keys + (count - kept), keys + count, shared.history);
    shared.historyCount = kept;
    shared.historyReversible = std::max(0, reversiblePlies);
}

Result Search::Run(const Position& root, const Limits& limits, const std::atomic<bool>* stop,
                   ProgressFn progress, void* context) {
    Impl& impl = *impl_;
    SharedSearch& shared = impl.shared;
    // Started before move generation, so the reported time includes it.
    shared.clock = Stopwatch();
    shared.root = root;
    GenerateMoves(root, shared.rootMoves);
    Result result;
    // Returns before any helper is woken; hasMove stays false.
    if (shared.rootMoves.size == 0) {
        result.score = -kWinScore;
        return result;
    }
    shared.limits = limits;
    const int side = root.side == WHITE ? 0 : 1;
    shared.budget = limits.infinite ? TimeBudget{}
                                    : PlanTime(limits.moveTimeMs, limits.timeLeftMs[side],
                                               limits.incrementMs[side], limits.movesToGo);
    // The cap is 128 - 16 = 112: a depth of 200 becomes 112, and 0 gives 112 as well.
    shared.maxDepth =
        limits.depth > 0 ? std::min(limits.depth, kMaxIterationDepth) : kMaxIterationDepth;
    shared.externalStop = stop;
    // Cleared before the helpers wake, as the previous Run left it set.
    shared.stop.store(false);
    shared.progress = progress;
    shared.context = context;
    shared.egdbPieces = EgdbPieces();
    impl.table.NewSearch();

    Worker& main = *impl.workers[0];
    // Reset here because worker 0 is skipped when stop is already set; the last search's result
    // would otherwise be returned.
    main.result = Result{};
    {
        std::lock_guard<std::mutex> lock(impl.mutex);
        // Set together with searchNumber in one locked step, so a quick helper cannot decrement an
        // old count.
        impl.running = impl.threadCount - 1;
        impl.searchNumber++;
    }
    impl.wake.notify_all();
    if (stop == nullptr || !stop->load()) main.Run();
    // Worker 0 decides when the search is over; this tells the helpers to end.
    shared.stop.store(true);
    {
        std::unique_lock<std::mutex> lock(impl.mutex);
        // Past this point no helper is searching, so the node total is final and the caller may
        // change the settings.
        impl.done.wait(lock, [&] { return impl.running == 0; });
    }

    result = main.result;
    result.hasMove = true;
    if (result.depth == 0) {
        // Stopped before the first iteration ended: the table's move, else the first.
        result.best = shared.rootMoves[0];
        TableHit hit;
        // The bound on the index also turns away kNoMoveIndex (255) for lists of up to 255 moves.
        if (impl.table.Probe(root.key, hit) && hit.moveIndex < shared.rootMoves.size)
            result.best = shared.rootMoves[hit.moveIndex];
        result.pv[0] = result.best;
        result.pvLength = 1;
    }
    result.nodes = shared.TotalNodes();
    result.timeMs = shared.clock.ElapsedMs();
    return result;
}

int Search::Evaluate(const Position& position) const {
    // A loaded network takes precedence, so weights set through SearchInternals affect this call
    // only without one.
    const Network& network = Network::Default();
    if (network.Loaded()) return network.Evaluate(position);
    return strong::Evaluate(position, *impl_->shared.weights);
}

void SearchInternals::SetWeights(Search& search, const EvalWeights& weights) {
    search.impl_->shared.weights = &weights;
}

void SearchInternals::SetVariant(Search& search, int variant) {
    search.impl_->shared.variant = variant;
}

}  // namespace strong
