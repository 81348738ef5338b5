#pragma once

#include <atomic>
#include <cstddef>

// The computer's moves, searched in a thread of their own so that the window keeps painting
// and Force Move can stop the search.
//
// The thread never calls Qt and never writes what the window's thread reads unguarded: its
// drawing, cursor, beeps and the applying and recording of its moves are handed to the
// window's thread through the layer's mailbox; the members of GameStatus the window reads
// while it thinks are atomic. The window's thread waits for the thread only in
// WaitForThinkingThread, which keeps serving the mailbox meanwhile.

// Stack of the thread. The classic's deepest search (Infinite, the 47-ply iteration, the plain
// search below it) uses about 21 KB in the optimised build and about 34 KB with
// AddressSanitizer (bench/gui/thinking_stack measures it); the strong engine's, about 3 KB a
// ply in the optimised build, up to 128 plies. Under ThreadSanitizer its runtime takes about
// 800 KB of a thread's stack by itself. 8 MiB, a thread's usual stack, leaves room for all.
const std::size_t THINKING_STACK_SIZE = 8 << 20;

// Starts the computer's move for Turn in a new thread and returns at once; nothing while
// Thinking. Thinking is set before the thread runs, so that from here on the window refuses
// the game to the user.
void StartThinkingMove();
// The thread's body.
void* thread_code(void*);
// Another search on the same thread and terms (a hint): the body runs with Thinking set, so
// that the window refuses the game meanwhile and Force Move and closing stop it, and clears
// it as its last step. False, with the message of a thread not made, when none started.
bool StartThinkingThread(void* (*body)(void*));

// Stops a running search in whatever phase it is and waits, serving the window's messages,
// until the thread has played its move and cleared Thinking (the window's thread).
void WaitForThinkingThread();

// A pause of the move animation. On the window's thread it first shows what was drawn; on the
// thinking thread it ends at once when the window is waiting for the thread to finish.
void AnimationPause(unsigned milliseconds);
// The share of the animation's pauses that is waited, in percent; tests of whole games make
// them short.
extern std::atomic<int> AnimationPausePercent;

// Starts body (with a null argument) on a new thread of the given stack size; false when no
// thread could be made. The default makes a POSIX thread; a test may put its own in place.
using TThreadStarter = bool (*)(void* (*body)(void*), std::size_t stackSize);
void SetThreadStarter(TThreadStarter starter);  // nullptr: the default
bool StartPosixThread(void* (*body)(void*), std::size_t stackSize);
