#include "workers.h"

#include "threadstart.h"

TWorkers::~TWorkers() {
    Stop();
}

void TWorkers::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        leaving = true;
    }
    wake.notify_all();
    for (std::thread& t : threads) t.join();
    threads.clear();
    leaving = false;
}

bool TWorkers::Start(int count, std::string& why) {
    Stop();
    for (int member = 1; member < count; member++) {
        std::thread t;
        if (!StartThread(t, &TWorkers::Serve, this, member)) {
            const int made = member;
            Stop();
            why = "cannot start " + std::to_string(count) + " threads: only " +
                  std::to_string(made) + " could be made";
            return false;
        }
        threads.push_back(std::move(t));
    }
    return true;
}

void TWorkers::Serve(int member) {
    unsigned seen = 0;
    for (;;) {
        const std::function<void(int)>* job;
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [&] { return leaving || round != seen; });
            if (leaving) return;
            seen = round;
            if (member >= members) continue;
            job = current;
        }
        (*job)(member);
        std::lock_guard<std::mutex> lock(mutex);
        if (--running == 0) done.notify_all();
    }
}

void TWorkers::Run(int count, const std::function<void(int)>& job) {
    if (count > Count()) count = Count();
    if (count <= 1) {
        job(0);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        current = &job;
        members = count;
        running = count - 1;
        round++;
    }
    wake.notify_all();
    job(0);
    std::unique_lock<std::mutex> lock(mutex);
    done.wait(lock, [&] { return running == 0; });
    current = nullptr;
}
