/*
 * Supplies a small but complete program for tests of the platform layer, together with the
 * fixtures that start and stop it. TTestApp builds a frame around a TTestWindow and adds a menu,
 * toolbar, status bar, accelerators and icon. Commands reach the window through Find and its
 * response table, while paint, size, mouse and close events reach its overrides; both leave
 * counters and notes that tests read. Flags such as newEnabled and allowClose work the other way,
 * as a test sets them to decide how the window answers. LayerTest runs this program itself, and
 * ShownAppTest runs one derived from it.
 */
#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/commands.h"
#include "platform/frame.h"
#include "platform/gadgets.h"
#include "platform/window.h"
#include "tests/platform/qt_test_support.h"

// A small program on the layer: a frame with the TEST menu and accelerators, two toolbar
// buttons and a status bar, around a window that counts what reaches it.
class TTestWindow : public TWindow {
  public:
    void CmNew() { newCount++; }
    void CeNew(TCommandEnabler& ce) { ce.Enable(newEnabled); }
    void CmCheck() { checkCount++; }
    void CeCheck(TCommandEnabler& ce) { ce.SetCheck(checkState); }
    void CmAlways() { alwaysCount++; }
    void CmAway() { awayCount++; }

    // Only declared here, because its body needs kTestResponses, and that table takes the
    // addresses of members of the finished class.
    bool Find(unsigned id, TCommandResponse& response) override;
    void Paint(TDC& dc, bool erase, TRect& rect) override {
        paints++;
        lastErase = erase;
        lastRect = rect;
        // Read before the fill below, so it holds the colour that was there when painting began.
        // After the fill, a rectangle starting at (0, 0) would give kPainted instead.
        backgroundAtPaint = dc.GetPixel(rect.left, rect.top);
        dc.FillRect(TRect(0, 0, 10, 10), TBrush(kPainted));
    }
    void EvSize(unsigned type, const TSize& size) override {
        TWindow::EvSize(type, size);
        sizes++;
    }
    void EvLButtonDown(unsigned keys, const TPoint& p) override { Note("ldown", keys, p); }
    void EvLButtonUp(unsigned keys, const TPoint& p) override { Note("lup", keys, p); }
    void EvLButtonDblClk(unsigned keys, const TPoint& p) override { Note("ldbl", keys, p); }
    void EvRButtonDown(unsigned keys, const TPoint& p) override { Note("rdown", keys, p); }
    void EvRButtonDblClk(unsigned keys, const TPoint& p) override { Note("rdbl", keys, p); }
    void EvMouseMove(unsigned keys, const TPoint& p) override {
        // Off by default, so mouse movement adds nothing to the notes unless a test asks for it.
        if (noteMoves) Note("move", keys, p);
    }
    bool CanClose() override {
        canCloseAsked++;
        // Asks the frame to close while it is already asking whether it may. The count in
        // canCloseAsked then shows whether the inner request led to a second question.
        if (closeAgainInside) GetFrame()->CloseWindow();
        return allowClose;
    }

    // Puts an event into one string: ldown with keys 1 at (5, 7) becomes "ldown 1 5,7", so a whole
    // series can be compared as a list.
    void Note(const char* what, unsigned keys, const TPoint& p) {
        mouse.push_back(std::string(what) + " " + std::to_string(keys) + " " + std::to_string(p.x) +
                        "," + std::to_string(p.y));
    }

    static constexpr TColor kPainted{1, 2, 3};
    int newCount = 0, checkCount = 0, alwaysCount = 0, awayCount = 0;
    bool newEnabled = true;
    int checkState = TCommandEnabler::Unchecked;
    int paints = 0, sizes = 0;
    bool lastErase = false;
    TRect lastRect;
    TColor backgroundAtPaint;
    bool noteMoves = false;
    std::vector<std::string> mouse;
    bool allowClose = true, closeAgainInside = false;
    int canCloseAsked = 0;
};

// Each row gives a command's id, its handler and its enabler. Rows 13 and 31 have no enabler, so
// the window offers nothing that sets their state.
inline const TResponseEntry<TTestWindow> kTestResponses[] = {
    {11, &TTestWindow::CmNew, &TTestWindow::CeNew},
    {12, &TTestWindow::CmCheck, &TTestWindow::CeCheck},
    {13, &TTestWindow::CmAlways, nullptr},
    {31, &TTestWindow::CmAway, nullptr},
};

inline bool TTestWindow::Find(unsigned id, TCommandResponse& response) {
    // The window's own table is searched first, and the base class is asked only for an id that is
    // not in it.
    return FindResponse(this, kTestResponses, id, response) || TWindow::Find(id, response);
}

class TTestApp : public TApplication {
  public:
    void InitMainWindow() override {
        // The window is made before the frame, which takes it as its client. The toolbar and
        // status bar come later because both need the frame as their parent.
        window = new TTestWindow;
        frame = new TDecoratedFrame(nullptr, "Test frame", window);
        SetMainWindow(frame);
        frame->AssignMenu("TEST");
        auto* bar = new TControlBar(frame, TControlBar::Horizontal, TGadgetFont{10, false, false});
        bar->SetHintMode(TControlBar::EnterHints);
        bar->Insert(*new TButtonGadget(11, 11));
        bar->Insert(*new TSeparatorGadget(10));
        bar->Insert(*new TButtonGadget(11, 12));
        frame->Insert(*bar, TDecoratedFrame::Top);
        status = new TStatusBar(frame, TGadget::Recessed);
        frame->Insert(*status, TDecoratedFrame::Bottom);
        frame->SetAcceleratorTable("TEST");
        frame->SetIcon(this, "TESTICON");
    }
    TTestWindow* window = nullptr;
    TDecoratedFrame* frame = nullptr;
    TStatusBar* status = nullptr;
};

class LayerTest : public testing::Test {
  protected:
    void SetUp() override {
        platform_testing::ClearRecords();
        app = std::make_unique<TTestApp>();
        app->Start();
        // Serves events until the first paint has arrived, so a test starts with paints at 1 or
        // more and must compare with an earlier count instead of expecting zero.
        ASSERT_TRUE(ServeUntil([&] { return app->window->paints > 0; }));
    }
    void TearDown() override {
        // The program goes first, while the test's own answerers are still in place for anything
        // it asks on the way out. Then the failing answerers return, and clearing last removes
        // whatever closing has recorded.
        app.reset();
        InstallUnexpectedAnswerers();
        platform_testing::ClearRecords();
    }
    TTestWindow& Window() { return *app->window; }
    TDecoratedFrame& Frame() { return *app->frame; }

    std::unique_ptr<TTestApp> app;
};

// A program of App (a TTestApp with more in it) for each test, its frame on the screen.
template <class App>
class ShownAppTest : public testing::Test {
  protected:
    void SetUp() override {
        platform_testing::ClearRecords();
        app = std::make_unique<App>();
        app->Start();
        // Waits for the frame itself to be exposed and not for a paint of the client, so App needs
        // only a frame member and a Start method.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app->frame->Widget()));
    }
    void TearDown() override {
        app.reset();
        InstallUnexpectedAnswerers();
        platform_testing::ClearRecords();
    }

    std::unique_ptr<App> app;
};
