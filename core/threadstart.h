#pragma once
// Starting a thread fails under a process or memory limit; callers report that and carry on
// instead of letting std::system_error end the program.

#include <atomic>
#include <system_error>
#include <thread>
#include <utility>

// For tests: when n >= 0, the next n starts succeed and every later one fails, as under a limit.
// -1 (the default) lets every start through.
inline std::atomic<int> ThreadStartsAllowed{-1};

// Starts `thread` running f(args...); false, with `thread` left empty, when it cannot be made.
template <class F, class... A>
bool StartThread(std::thread& thread, F&& f, A&&... args) {
    int allowed = ThreadStartsAllowed.load();
    while (allowed >= 0) {
        if (allowed == 0) return false;
        if (ThreadStartsAllowed.compare_exchange_weak(allowed, allowed - 1)) break;
    }
    try {
        thread = std::thread(std::forward<F>(f), std::forward<A>(args)...);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}
