#pragma once

#include <atomic>

// What the searcher needs from the program that hosts it: the two flags it shares with the
// window's thread, a sink for progress texts and a millisecond clock. The defaults let the
// engine run on its own (own flags, progress ignored, steady clock); a host points the members
// at its own objects at start-up, before the first search.
void IgnoreProgress(void* context, const char* text);
long SteadyClockMs();  // milliseconds since the first reading

extern std::atomic<bool> DefaultStopRequest;
extern std::atomic<bool> DefaultMoveReady;

struct TEngineHost {
    std::atomic<bool>* StopRequest = &DefaultStopRequest;  // the search polls it and stops
    std::atomic<bool>* MoveReady = &DefaultMoveReady;      // set once a move can be played
    void (*Progress)(void* context, const char* text) = IgnoreProgress;  // status-bar text
    void* ProgressContext = nullptr;
    long (*ClockMs)() = SteadyClockMs;
};
