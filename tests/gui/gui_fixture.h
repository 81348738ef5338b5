#pragma once

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QPoint>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <new>

#include "gui/game_status.h"
#include "gui/graphics.h"
#include "gui/program_objects.h"
#include "gui/quorl_app.h"
#include "gui/quorl_window.h"
#include "gui/thinking.h"
#include "platform/frame.h"
#include "record/game.h"
#include "tests/gui/scratch_config.h"
#include "tests/platform/qt_test_support.h"
#include "tests/support/boards.h"

// The program-wide game state as a fresh start has it.
inline void ResetGameStatus() {
    GameStatus.~Status_Of_The_Game();
    new (&GameStatus) Status_Of_The_Game();
}

// quorl started as OwlMain starts it, without its message loop.
class QuorlTest : public testing::Test {
  protected:
    // Never the user's own settings.
    TScratchConfig config;

    void SetUp() override {
        ResetGameStatus();
        platform_testing::ClearRecords();
        app = std::make_unique<TQuorlApp>();
        app->Start();
        ASSERT_NE(MainWindowPtr, nullptr);
        ASSERT_TRUE(ServeUntil([] { return Driver.SquareSize > 0; }));
    }
    void TearDown() override {
        app.reset();
        InstallUnexpectedAnswerers();
        platform_testing::ClearRecords();
        ResetGameStatus();
    }
    TDecoratedFrame& Frame() { return *app->GetMainWindow(); }
    TQuorlWindow& Window() { return *MainWindowPtr; }
    QWidget* Widget() { return Window().Widget(); }

    // The window may still be laid out and resized, which clears its picture; the drawing
    // object outlives earlier tests' windows. Let it settle, then paint it.
    void Settle() {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Frame().Widget()));
        QTest::qWait(50);
        Window().Invalidate(true);
        Widget()->repaint();
    }
    // The position on screen and in the record, as after a load.
    void Show(TestBoard board, TPlayer turn) {
        std::copy(board.b, board.b + BOARD_SIZE, GameStatus.Board);
        GameStatus.Turn = turn;
        GameRecord.InitGame(GameStatus.Board, turn);
        GameStatus.SetPossibleStart();
        Window().Invalidate(true);
        Widget()->repaint();
    }
    // The middle of square s on screen.
    QPoint Center(int s) {
        const int half = Driver.SquareSize / 2;
        return QPoint(Driver.SquareX[s] + half, Driver.SquareY[s] + half);
    }

    std::unique_ptr<TQuorlApp> app;
};

// quorl in two-player mode without the animation's pauses: the mouse or the keys play both
// sides, and no computer answers.
class TwoPlayerQuorlTest : public QuorlTest {
  protected:
    void SetUp() override {
        QuorlTest::SetUp();
        AnimationPausePercent = 0;
        GameStatus.PlayMode = TwoPlayer;
        Settle();
    }
    void TearDown() override {
        AnimationPausePercent = 100;
        QuorlTest::TearDown();
    }
};
