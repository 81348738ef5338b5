#pragma once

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

  private:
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
};
