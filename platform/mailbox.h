#pragma once

#include <functional>

// Work that other threads hand to the window's thread. They never call Qt themselves: they
// leave the work here, under a lock of the standard library, and the window's thread
// collects it on a short timer, in the order it was left.
namespace mailbox {

// Makes the collecting timer; on the window's thread, once the Qt application exists.
void Start();
bool OnWindowThread();

// Runs the task on the window's thread: at once when called there, else at the next
// collection.
void Post(std::function<void()> task);
// The same, waiting until the task has run.
void Call(const std::function<void()>& task);
// Runs what is waiting (the window's thread).
void Collect();

}  // namespace mailbox
