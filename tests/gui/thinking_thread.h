#pragma once

#include "gui/command_ids.h"
#include "gui/game_status.h"
#include "gui/program_objects.h"
#include "gui/quorl_window.h"
#include "platform/application.h"
#include "platform/frame.h"
#include "platform/gadgets.h"
#include "tests/gui/gui_fixture.h"
#include "tests/platform/qt_test_support.h"

// For the tests with the real thinking thread.

// Force Move until the thread is done; it counts only once a move is ready.
inline bool StopThinking() {
    return ServeUntil(
        [] {
            if (GameStatus.Thinking && GameStatus.MoveReady)
                MainWindowPtr->GetFrame()->Dispatch(CM_ACTIONFORCEMOVE);
            return !GameStatus.Thinking;
        },
        20000);
}

// Waits for the thread to begin and to end by itself.
inline bool ComputerMoved() {
    return ServeUntil([] { return StatusBar->GetText().rfind("Played", 0) == 0; }, 20000) &&
           ServeUntil([] { return !GameStatus.Thinking; }, 20000);
}

// quorl with the real thread, the animation's pauses at percent of their length.
class ThreadQuorlTest : public QuorlTest {
  protected:
    explicit ThreadQuorlTest(int percent) : pausePercent(percent) {}

    void SetUp() override {
        QuorlTest::SetUp();
        AnimationPausePercent = pausePercent;
        Settle();
    }
    void TearDown() override {
        app.reset();  // waits for a thread still running
        AnimationPausePercent = 100;
        QuorlTest::TearDown();
    }
    // Waits for the thread to be done, then serves what it sent the window.
    bool Idle(int timeoutMs = 10000) {
        const bool done = ServeUntil([] { return !GameStatus.Thinking; }, timeoutMs);
        TApplication::PumpWaitingMessages();
        return done;
    }

  private:
    int pausePercent;
};
