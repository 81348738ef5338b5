// The thinking thread and the two commands that start and stop it.
#include "thinking.h"

#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "application.h"
#include "databases.h"
#include "engine/searcher.h"
#include "gadgets.h"
#include "game_status.h"
#include "globals.h"
#include "mailbox.h"
#include "movegen.h"
#include "quorl_window.h"
#include "record/game.h"
#include "system.h"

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

void Show(const char* text) {
    if (StatusBar) StatusBar->SetText(text);
}

// The side to move has lost when it has no move; the side that moved last is named.
bool ShowWinnerIfOver() {
    const TPlayer turn = GameStatus.Turn;
    if (!TMoveGenerator.NoMovesLeft(GameStatus.Board, turn)) return false;
    Show(turn == BLACK ? "White wins" : "Black wins");
    return true;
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

void* thread_code(void*) {
    onThinkingThread = true;
    int board[BOARD_SIZE];
    int move[THREAD_MOVE_LENGTH];
    char text[256];
    // Thinking was set by StartThinkingMove for this very thread.
    while (!ShowWinnerIfOver()) {
        GameStatus.MouseCursor = 0;
        mailbox::Post([] {
            if (MainWindowPtr) MainWindowPtr->SetCursor(nullptr, IDC_ARROW);
        });

        TSearcher.timeLimit = GameStatus.LevelTime;
        // The search makes and takes back its moves on a copy, never on the board shown.
        for (int i = 0; i < BOARD_SIZE; i++) board[i] = GameStatus.Board[i];
        TSearcher.GetComputerMoveHash(board, GameStatus.Turn, move);

        std::snprintf(
            text, sizeof text, "Played %s%s", TSearcher.moveInfoStr,
            ScoreFromDatabases(board, GameStatus.Turn, TSearcher.moveInfoStr) ? " (db)" : "");
        Show(text);
        if (GameStatus.SoundOn) mailbox::Post([] { MessageBeep(MB_ICONASTERISK); });
        if (MainWindowPtr)
            MainWindowPtr->MakeMoveShowMove(move);
        else
            mailbox::Call([&move] { TMoveGenerator.MakeMove(move, GameStatus.Board); });
        // The record and Changed are the window's: they are written on its thread.
        mailbox::Call([&move] {
            if (MainWindowPtr) MainWindowPtr->Changed = true;
            GameRecord.AddMove(move);
        });

        GameStatus.Turn = Other(GameStatus.Turn);
        if (ShowWinnerIfOver()) break;
        if (GameStatus.PlayMode != AutoPlay || GameStatus.StopRequest) break;
    }
    GameStatus.PlayMode = NormalPlay;
    GameStatus.SetPossibleStart();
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

// Action popup.

void TQuorlWindow::CmActionComputerGo() {
    if (GameStatus.Thinking) return;
    EndDrag();
    LeaveSetupMode();
    StartThinkingMove();
}

void TQuorlWindow::CmActionForceMove() {
    if (GameStatus.Thinking && GameStatus.MoveReady) GameStatus.StopRequest = true;
}
