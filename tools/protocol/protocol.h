#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/fen.h"
#include "engine/search.h"
#include "tools/io/output.h"
#include "tools/search/thinking.h"

// The line protocol of quorl-engine. Commands are read on one thread; a search runs on a
// worker thread so that stop, isready and quit are answered while it thinks. Other commands
// that arrive while work runs wait in a queue and are taken in order once it has ended.
class TEngineProtocol {
  public:
    // Searches with engine until an engine command chooses another.
    explicit TEngineProtocol(TOutput& out, TEngineKind engine = TEngineKind::Strong);
    ~TEngineProtocol();

    // Handles one input line, or queues it behind the running work; false once the session has
    // ended (quit).
    bool HandleLine(std::string_view line);
    // Takes the queued commands in order while no work runs.
    void RunQueued();
    // True while the queue holds as much as it may: the caller reads no more until it drains.
    bool QueueFull() const;
    // No work runs and none is queued.
    bool Idle();
    // hook(context) runs on the worker's thread each time its work ends, so that the reading
    // thread can take the queued commands. Set before any work.
    void OnWorkDone(void (*hook)(void* context), void* context) {
        doneHook = hook;
        doneContext = context;
    }
    // No more commands will come. A search without an end of its own (go infinite, level 7)
    // is stopped as stop stops it; other work runs on to its end.
    void EndOfInput();
    // True once no work runs, waiting up to timeoutMs for that.
    bool WaitIdle(int timeoutMs);
    // End of the session: a running search is stopped as Force Move stops it, its result
    // printed, and the worker joined; queued commands are dropped.
    void Finish();
    // Error lines printed so far.
    int Errors() const { return errors.load(); }

  private:
    bool Searching();
    // Runs a command that is not stop, isready or quit, with no work running.
    void Dispatch(std::string_view line);
    void ReapSearch();
    // A search of the position and its game; the classic is stopped after stopAfterMs when
    // that is not negative.
    bool StartSearch(const TSearchLimits& limits, int stopAfterMs, bool endless);
    // Marks a job as running, then starts it on the worker thread, with the timer thread that
    // stops it after moveTimeMs when that is not negative; false, nothing running, when a
    // thread cannot be started.
    template <class Body>
    bool StartJob(Body body, int moveTimeMs = -1, bool endless = false);
    // The worker's job is done: commands are taken again. Called before its last line.
    void JobDone();
    void RequestStop();
    // The game before the position, for the search's history.
    struct TGame {
        TPosition start;
        std::vector<std::vector<int>> moves;
    };
    void SearchThread(TEngineKind kind, TPosition root, const TGame& game, TSearchLimits limits,
                      bool fromBook);
    void TimerThread(int moveTimeMs);

    void CmdPosition(std::string_view args);
    void CmdGo(std::string_view args);
    void CmdPerft(std::string_view args);
    void CmdEval(std::string_view args);
    void CmdBench(std::string_view args);
    void CmdNewGame(std::string_view args);
    void CmdThreads(std::string_view args);
    void CmdHash(std::string_view args);
    void CmdEngine(std::string_view args);
    void CmdBook(std::string_view args);
    void Error(std::string_view text);

    TOutput& out;
    TEngineKind engine;
    // A game's move (a go without depth, nodes or an endless search) comes from the strong
    // engine's book when it holds the position.
    bool book = true;
    TPosition position;
    // Where the game of the position began and the moves since, as position gave them.
    TGame game;

    std::thread worker;
    std::thread timer;
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool searchDone = true;
    // Ends a perft or bench early; a search's own stop is StopRequest.
    std::atomic<bool> jobStop{false};
    // The running search has no end of its own.
    bool jobEndless = false;
    std::atomic<int> errors{0};
    // Commands waiting for the running work, and the bytes they hold.
    std::deque<std::string> queue;
    size_t queuedBytes = 0;
    void (*doneHook)(void*) = nullptr;
    void* doneContext = nullptr;
};
