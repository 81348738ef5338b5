// What another thread hands to the window: status text, drawing, cursors, message boxes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <thread>

#include "platform/backbuffer.h"
#include "platform/system.h"
#include "tests/platform/test_app.h"

namespace {

using LayerThreadTest = LayerTest;

TEST_F(LayerThreadTest, StatusTextFromAnotherThreadArrivesOnTheWindowThread) {
    app->status->SetText("before");
    // The join ends the thread before the next line reads the text. If "before" still stands then,
    // the call has only queued its text and has not touched the window from the wrong thread.
    std::thread([&] { app->status->SetText("from the thread"); }).join();
    // Queued: the window's thread shows it when it serves its messages.
    EXPECT_EQ(app->status->GetText(), "before");
    EXPECT_TRUE(ServeUntil([&] { return app->status->GetText() == "from the thread"; }));

    // Many texts in a row arrive in their order; the last one stays.
    std::thread([&] {
        for (int i = 0; i < 200; i++) app->status->SetText(("line " + std::to_string(i)).c_str());
    }).join();
    EXPECT_TRUE(ServeUntil([&] { return app->status->GetText() == "line 199"; }));
}

TEST_F(LayerThreadTest, DrawingFromAnotherThreadReachesTheScreen) {
    // A condition that never holds makes this serve messages until the limit of 20 runs out.
    // Screen updates left from earlier must be gone first, or the pending one looked for at the
    // end could not be told from them.
    ServeUntil([] { return false; }, 20);
    ASSERT_FALSE(Window().BackBuffer()->ScreenUpdatePending());
    std::thread([&] {
        TClientDC dc(Window());
        dc.SelectObject(TBrush(RGB(0, 200, 0)));
        dc.Ellipse(30, 30, 60, 50);
        dc.FillRect(TRect(70, 70, 80, 80), TBrush(RGB(200, 0, 200)));
    }).join();
    // The drawing can be read back at once, before any message is served: (45, 40) is the centre
    // of the ellipse in 30..60 by 30..50. Only the copy to the screen waits, so the grab comes
    // after the pending update has gone.
    TClientDC dc(Window());
    EXPECT_EQ(dc.GetPixel(45, 40), RGB(0, 200, 0));
    EXPECT_TRUE(ServeUntil([&] { return !Window().BackBuffer()->ScreenUpdatePending(); }));
    const QImage screen = Window().Widget()->grab().toImage();
    EXPECT_EQ(screen.pixelColor(75, 75), QColor(200, 0, 200));
}

TEST_F(LayerThreadTest, DrawingWhileTheWindowPaintsKeepsBothIntact) {
    std::atomic<bool> stop{false};
    std::thread painter([&] {
        TClientDC dc(Window());
        // The flag is atomic because one thread reads it while the other sets it.
        for (int i = 0; !stop; i++)
            dc.FillRect(TRect(100, 100, 120, 120), TBrush(RGB(i % 256, 0, 0)));
    });
    for (int i = 0; i < 20; i++) {
        Window().Invalidate(true);
        ServeUntil([] { return false; }, 5);
    }
    // This must come before the join, which would otherwise wait forever for a loop that has no
    // other end.
    stop = true;
    painter.join();
    EXPECT_GT(Window().paints, 1);
}

TEST_F(LayerThreadTest, CursorAndInvalidationFromAnotherThread) {
    // Taken before the thread starts, so that a higher count later means a paint that came after
    // this point.
    const int paints = Window().paints;
    std::thread([&] {
        EXPECT_TRUE(Window().SetCursor(app.get(), 900));
        InvalidateRect(Window(), nullptr, true);
    }).join();
    // The cursor's number is known as soon as the thread has ended, while the widget's cursor
    // shape and the repaint may need messages served first.
    EXPECT_EQ(Window().GetCursorId(), 900);
    EXPECT_TRUE(ServeUntil([&] {
        return Window().Widget()->cursor().shape() == Qt::BitmapCursor && Window().paints > paints;
    }));
}

TEST_F(LayerThreadTest, AMessageBoxFromAnotherThreadIsShownByTheWindowThread) {
    platform_testing::AnswerMessageBoxes(nullptr);
    std::atomic<int> answer{0};
    std::atomic<bool> done{false};
    std::thread asker([&] {
        answer = ShowMessageBox("From the thread", "Thread", MB_YESNO);
        // Set after the answer, so whoever sees it true also finds the answer stored.
        done = true;
    });
    // The window's thread shows the box (in a loop of its own); the thread waits for the
    // answer.
    QString shownText;
    QTimer clicker;
    // While the box is open, this thread is inside the box's loop and cannot go on to a later
    // line. The click therefore has to come from a timer, which finds the box as the active modal
    // widget.
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shownText = box->text();
            box->button(QMessageBox::No)->click();
        }
    });
    clicker.start(5);
    // Waiting here serves the messages that bring up the box. Joining first would block both
    // threads: this one on the asker, the asker on a box nobody shows.
    EXPECT_TRUE(ServeUntil([&] { return done.load(); }));
    asker.join();
    EXPECT_EQ(shownText, "From the thread");
    EXPECT_EQ(answer, IDNO);

    std::thread([] { MessageBeep(MB_ICONASTERISK); }).join();
    EXPECT_EQ(platform_testing::Beeps(), std::vector<unsigned>{MB_ICONASTERISK});
}

}  // namespace
