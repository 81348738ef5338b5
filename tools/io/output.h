#pragma once

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string_view>

// Whole lines to one stream, from any thread: each line is written under a lock and flushed,
// so a controller reading the other end never sees two lines mixed.
class TOutput {
  public:
    explicit TOutput(std::FILE* to) : stream(to) {}
    // False once a write has failed (the reader gone, the disk full): that line and every later
    // one are lost, and nothing more is written.
    bool Line(std::string_view text);
    bool Failed() const { return failed.load(); }
    // hook(context) runs once, on the thread whose write failed first. Set before any line.
    void OnFailure(void (*hook)(void* context), void* context) {
        failureHook = hook;
        failureContext = context;
    }

  private:
    std::mutex mutex;
    std::FILE* stream;
    std::atomic<bool> failed{false};
    void (*failureHook)(void*) = nullptr;
    void* failureContext = nullptr;
};
