#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string_view>
#include <thread>

#include "fen.h"
#include "output.h"
#include "thinking.h"

// The line protocol of quorl-engine. Commands are read on one thread; a search runs on a
// worker thread so that stop, isready and quit are answered while it thinks.
class TEngineProtocol {
  public:
    explicit TEngineProtocol(TOutput& out);
    ~TEngineProtocol();

    // Handles one input line; false once the session has ended (quit).
    bool HandleLine(std::string_view line);
    // No more commands will come. A search without an end of its own (go infinite, level 7)
    // is stopped as stop stops it; other work runs on to its end.
    void EndOfInput();
    // True once no work runs, waiting up to timeoutMs for that.
    bool WaitIdle(int timeoutMs);
    // End of the session: a running search is stopped as Force Move stops it, its result
    // printed, and the worker joined.
    void Finish();
    // Error lines printed so far.
    int Errors() const { return errors.load(); }

  private:
    bool Searching();
    void ReapSearch();
    bool StartSearch(const TSearchLimits& limits, int moveTimeMs, bool endless);
    // Marks a job as running, then starts it on the worker thread, with the timer thread that
    // stops it after moveTimeMs when that is not negative; false, nothing running, when a
    // thread cannot be started.
    template <class Body>
    bool StartJob(const char* name, Body body, int moveTimeMs = -1, bool endless = false);
    // The worker's job is done: commands are taken again. Called before its last line.
    void JobDone();
    void RequestStop();
    void SearchThread(TPosition start, TSearchLimits limits);
    void TimerThread(int moveTimeMs);

    void CmdPosition(std::string_view args);
    void CmdGo(std::string_view args);
    void CmdPerft(std::string_view args);
    void CmdEval(std::string_view args);
    void CmdBench(std::string_view args);
    void CmdNewGame(std::string_view args);
    void CmdThreads(std::string_view args);
    void CmdHash(std::string_view args);
    void Error(std::string_view text);

    TOutput& out;
    TPosition position;

    std::thread worker;
    std::thread timer;
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool searchDone = true;
    // What the worker does ("a search", "perft", "bench"), for the busy answer.
    const char* jobName = "a search";
    // Ends a perft or bench early; a search's own stop is StopRequest.
    std::atomic<bool> jobStop{false};
    // The running search has no end of its own.
    bool jobEndless = false;
    std::atomic<int> errors{0};
};
