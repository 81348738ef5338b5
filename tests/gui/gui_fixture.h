#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <new>

#include "frame.h"
#include "game_status.h"
#include "globals.h"
#include "graphics.h"
#include "qt_test_support.h"
#include "quorl_app.h"
#include "quorl_window.h"
#include "record/game.h"

// The program-wide game state as a fresh start has it.
inline void ResetGameStatus() {
    GameStatus.~Status_Of_The_Game();
    new (&GameStatus) Status_Of_The_Game();
}

// quorl started as OwlMain starts it, without its message loop.
class QuorlTest : public testing::Test {
  protected:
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

    std::unique_ptr<TQuorlApp> app;
};
