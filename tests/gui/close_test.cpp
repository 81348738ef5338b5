// Closing while the computer thinks: the search is stopped in whatever phase it is, and the
// window keeps serving the thread until it has played its move.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "platform/gadgets.h"
#include "platform/mailbox.h"
#include "tests/gui/gui_fixture.h"

namespace {

// Stands in for the thinking thread: drops the first stop request as a search that is just
// starting does, ends at the second, then plays its move through the window.
class FakeThinker {
  public:
    FakeThinker() {
        GameStatus.Thinking = true;
        thread_ = std::thread([this] { Run(); });
    }
    ~FakeThinker() {
        if (thread_.joinable()) thread_.join();
    }
    void Join() { thread_.join(); }

    std::atomic<int> requestsSeen{0};
    std::atomic<bool> windowServed{false};

  private:
    static bool WaitForStop() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!GameStatus.StopRequest) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    void Run() {
        if (WaitForStop()) requestsSeen++;
        GameStatus.StopRequest = false;  // the search begins and clears it
        if (WaitForStop()) requestsSeen++;
        StatusBar->SetText("Played 11-15");
        TClientDC dc(*MainWindowPtr);
        dc.FillRect(TRect(0, 0, 3, 3), TBrush(RGB(9, 9, 9)));
        // Like the real thread, through the mailbox, never calling Qt.
        auto served = std::make_shared<std::promise<void>>();
        std::future<void> done = served->get_future();
        mailbox::Post([served] { served->set_value(); });
        windowServed = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        GameStatus.Thinking = false;
    }

    std::thread thread_;
};

using CloseWhileThinkingTest = QuorlTest;

TEST_F(CloseWhileThinkingTest, CanCloseWaitsForTheMoveThenAsksAboutTheChangedGame) {
    Window().Changed = true;
    bool thinkingWhenAsked = true;
    platform_testing::AnswerMessageBoxes([&](const platform_testing::TShownBox&) {
        thinkingWhenAsked = GameStatus.Thinking;
        return IDNO;
    });
    FakeThinker thinker;
    EXPECT_TRUE(Window().CanClose());
    EXPECT_FALSE(GameStatus.Thinking);
    thinker.Join();
    EXPECT_EQ(thinker.requestsSeen, 2);
    EXPECT_TRUE(thinker.windowServed);
    const auto shown = platform_testing::ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Do you wish to save it?");
    EXPECT_FALSE(thinkingWhenAsked);
    EXPECT_TRUE(ServeUntil([] { return StatusBar->GetText() == "Played 11-15"; }));
}

TEST_F(CloseWhileThinkingTest, TheCloseBoxClosesOnceTheThreadIsDone) {
    FakeThinker thinker;
    EXPECT_TRUE(Frame().CloseWindow());
    EXPECT_FALSE(GameStatus.Thinking);
    EXPECT_FALSE(Frame().Widget()->isVisible());
    thinker.Join();
    EXPECT_EQ(thinker.requestsSeen, 2);
}

TEST_F(CloseWhileThinkingTest, EndingTheProgramWaitsForTheThreadBeforeTheWindowsGo) {
    // Exit posts the quit at once; the application then stops the thread before it destroys
    // the windows the thread still uses.
    FakeThinker thinker;
    app.reset();
    EXPECT_FALSE(GameStatus.Thinking);
    thinker.Join();
    EXPECT_EQ(thinker.requestsSeen, 2);
    EXPECT_TRUE(thinker.windowServed);
}

}  // namespace
