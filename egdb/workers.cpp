/*
 * Runs jobs on a fixed crew of threads, with the caller as member 0. Run publishes a job under
 * mutex and raises round, which wakes the threads waiting in Serve, then waits for running to
 * reach 0. Inside a job, ForEach lists a range in open, and members calling Help take pieces of
 * it; this second layer has its own lock, taskMutex.
 */
#include "egdb/workers.h"

#include <algorithm>
#include <chrono>

#include "core/threadstart.h"

TWorkers::~TWorkers() {
    Stop();
}

void TWorkers::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Set under the lock, so that a thread between testing the condition and sleeping cannot
        // miss it.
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
            // The caller counts too: failing at member 3 means it and threads 1 and 2, so 3 were
            // made.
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
            // Members outside the job are not counted in running, so they must skip the decrement
            // below.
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

void TWorkers::Work(TTask& task, int member) {
    for (;;) {
        // Claims a piece in one atomic step, so no two members get the same one. With n = 10 and
        // piece = 4 the pieces are 0-4, 4-8 and 8-10.
        const size_t begin = task.next.fetch_add(task.piece);
        if (begin >= task.n) return;
        (*task.body)(member, begin, std::min(begin + task.piece, task.n));
    }
}

void TWorkers::ForEach(int member, size_t n, size_t piece,
                       const std::function<void(int, size_t, size_t)>& body) {
    if (n <= piece) {
        if (n > 0) body(member, 0, n);
        return;
    }
    TTask task;
    task.n = n;
    task.piece = piece;
    task.body = &body;
    {
        std::lock_guard<std::mutex> lock(taskMutex);
        open.push_back(&task);
    }
    taskChanged.notify_all();
    Work(task, member);
    std::unique_lock<std::mutex> lock(taskMutex);
    // All pieces are claimed by now, but helpers may still be working. The task lives on this
    // stack, so it leaves open first, to gain no new helpers, and then waits for the present ones.
    std::erase(open, &task);
    taskChanged.wait(lock, [&] { return task.helpers == 0; });
}

bool TWorkers::Help(int member) {
    TTask* task = nullptr;
    {
        std::unique_lock<std::mutex> lock(taskMutex);
        auto find = [&] {
            for (TTask* t : open)
                if (t->next.load() < t->n) return t;
            return static_cast<TTask*>(nullptr);
        };
        task = find();
        if (task == nullptr) {
            const unsigned seen = wakeUps;
            taskChanged.wait_for(lock, std::chrono::milliseconds(5),
                                 [&] { return wakeUps != seen || (task = find()) != nullptr; });
            if (task == nullptr) return false;
        }
        // Counted before the lock is released, which keeps the owner in ForEach until this member
        // is done with the task.
        task->helpers++;
    }
    Work(*task, member);
    {
        std::lock_guard<std::mutex> lock(taskMutex);
        task->helpers--;
    }
    taskChanged.notify_all();
    return true;
}

void TWorkers::WakeUp() {
    {
        std::lock_guard<std::mutex> lock(taskMutex);
        wakeUps++;
    }
    taskChanged.notify_all();
}
