/*
 * Holds the fallbacks an engine without a host runs on; the clock fixes its zero at the first
 * call.
 */
#include "engine/host.h"

#include <chrono>

std::atomic<bool> DefaultStopRequest{false};
std::atomic<bool> DefaultMoveReady{false};

void IgnoreProgress(void*, const char*) {}

long SteadyClockMs() {
    using namespace std::chrono;
    static const steady_clock::time_point start = steady_clock::now();
    return long(duration_cast<milliseconds>(steady_clock::now() - start).count());
}
