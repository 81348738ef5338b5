#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A crew of threads made once for a whole build, so that a thread that cannot be made is told
// before any work starts, never halfway. The thread that starts the crew is its member 0.
class TWorkers {
  public:
    TWorkers() = default;
    ~TWorkers();
    TWorkers(const TWorkers&) = delete;
    TWorkers& operator=(const TWorkers&) = delete;

    // Makes count - 1 threads; false with the reason when not all can be made (none are kept).
    bool Start(int count, std::string& why);
    int Count() const { return int(threads.size()) + 1; }
    // Runs job(member) on members 0 .. count - 1 (the caller is 0) and returns when all have
    // finished. Only the starting thread calls it, and never from within a job.
    void Run(int count, const std::function<void(int)>& job);

    // Within a job: body(member, begin, end) over 0 .. n in pieces of `piece`, by the calling
    // member and by any member that offers help meanwhile; returns when all are done.
    void ForEach(int member, size_t n, size_t piece,
                 const std::function<void(int, size_t, size_t)>& body);
    // Works on pieces of another member's ForEach, if any is open; false when none is, after
    // waiting a little for one or for WakeUp.
    bool Help(int member);
    // Ends a member's wait in Help early (new work of the caller's own kind).
    void WakeUp();

  private:
    struct TTask {
        std::atomic<size_t> next{0};
        size_t n = 0, piece = 1;
        const std::function<void(int, size_t, size_t)>* body = nullptr;
        int helpers = 0;  // under taskMutex
    };
    static void Work(TTask& task, int member);
    void Serve(int member);
    void Stop();

    std::vector<std::thread> threads;
    std::mutex mutex;
    std::condition_variable wake, done;
    const std::function<void(int)>* current = nullptr;
    int members = 0;     // of the current job
    int running = 0;     // members of the current job still at it
    unsigned round = 0;  // counts the jobs handed out
    bool leaving = false;

    std::mutex taskMutex;
    std::condition_variable taskChanged;
    std::vector<TTask*> open;
    unsigned wakeUps = 0;
};
