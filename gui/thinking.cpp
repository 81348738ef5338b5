// The thinking thread: the computer's moves searched and played into the game, and the wait for
// it when the program closes.
#include "gui/thinking.h"

#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "gui/databases.h"
#include "gui/game_control.h"
#include "gui/game_status.h"
#include "platform/application.h"
#include "platform/mailbox.h"
#include "platform/system.h"

std::atomic<int> AnimationPausePercent{100};

namespace {

// Move buffer of the thread: more than the longest move.
const int THREAD_MOVE_LENGTH = 42;

TThreadStarter starter = nullptr;
// The default starter's thread, joined once it has cleared Thinking (the window's thread).
pthread_t posixThread;
bool posixThreadJoinable = false;

thread_local bool onThinkingThread = false;
// Set while the window waits for the thread: the animation then runs without its pauses.
std::atomic<bool> windowWaiting{false};

void JoinFinishedThread() {
    if (!posixThreadJoinable) return;
    pthread_join(posixThread, nullptr);
    posixThreadJoinable = false;
}

}  // namespace

void SetThreadStarter(TThreadStarter newStarter) {
    starter = newStarter;
}

bool StartPosixThread(void* (*body)(void*), std::size_t stackSize) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    const bool started = pthread_attr_setstacksize(&attributes, stackSize) == 0 &&
                         pthread_create(&posixThread, &attributes, body, nullptr) == 0;
    pthread_attr_destroy(&attributes);
    posixThreadJoinable = started;
    return started;
}

void StartThinkingMove() {
    if (GameStatus.Thinking) return;
    JoinFinishedThread();
    GameStatus.Thinking = true;
    const TThreadStarter start = starter ? starter : StartPosixThread;
    if (!start(thread_code, THINKING_STACK_SIZE)) {
        // The side to move stays movable by hand, as the thread would have left it.
        GameStatus.SetPossibleStart();
        GameStatus.Thinking = false;
        ShowMessageBox("Couldn't create thread", "Quorl", MB_OKCANCEL);
    }
}

bool StartThinkingThread(void* (*body)(void*)) {
    if (GameStatus.Thinking) return false;
    JoinFinishedThread();
    GameStatus.Thinking = true;
    const TThreadStarter start = starter ? starter : StartPosixThread;
    if (start(body, THINKING_STACK_SIZE)) return true;
    GameStatus.Thinking = false;
    ShowMessageBox("Couldn't create thread", "Quorl", MB_OKCANCEL);
    return false;
}

void* thread_code(void*) {
    onThinkingThread = true;
    int move[THREAD_MOVE_LENGTH];
    char text[256];
    // Thinking was set by StartThinkingMove for this very thread.
    while (GameControl.ComputerCanMove()) {
        GameStatus.MouseCursor = 0;
        GameControl.View().ShowThinking();
        GameControl.SearchComputerMove(GameStatus.LevelTime, move);
        const char* report = GameControl.SearchResult().report;
        std::snprintf(text, sizeof text, "Played %s%s", report,
                      ScoreFromDatabases(GameStatus.Board, GameStatus.Turn, report) ? " (db)" : "");
        GameControl.View().ShowText(text);
        if (GameStatus.SoundOn) mailbox::Post([] { MessageBeep(MB_ICONASTERISK); });
        if (!GameControl.PlayComputerMove(move)) break;
    }
    GameControl.EndComputerMoves();
    GameStatus.Thinking = false;
    return nullptr;
}

void WaitForThinkingThread() {
    // The searcher clears StopRequest when a search begins, so a single request can be lost;
    // asking again until the thread is done ends it in every phase. The thread may need the
    // window meanwhile (drawing, the record), so its messages keep being served.
    if (GameStatus.Thinking) {
        windowWaiting = true;
        while (GameStatus.Thinking) {
            GameStatus.StopRequest = true;
            TApplication::PumpWaitingMessages(10);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        windowWaiting = false;
        // The request was for the thread that has ended; when the program goes on (the close
        // was cancelled), the next search must not take it for its own.
        GameStatus.StopRequest = false;
    }
    JoinFinishedThread();
}

void AnimationPause(unsigned milliseconds) {
    const auto length = std::chrono::milliseconds(milliseconds * AnimationPausePercent / 100);
    if (!onThinkingThread) {
        Sleep(unsigned(length.count()));
        return;
    }
    const auto end = std::chrono::steady_clock::now() + length;
    while (!windowWaiting && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}
