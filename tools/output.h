#pragma once

#include <cstdio>
#include <mutex>
#include <string_view>

// Whole lines to one stream, from any thread: each line is written under a lock and flushed,
// so a controller reading the other end never sees two lines mixed.
class TOutput {
  public:
    explicit TOutput(std::FILE* stream) : stream(stream) {}
    void Line(std::string_view text);

  private:
    std::mutex mutex;
    std::FILE* stream;
};
