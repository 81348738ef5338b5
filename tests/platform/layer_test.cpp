/*
 * Exercises the window layer on real Qt widgets: menus, control bar, shortcuts, mouse, painting,
 * cursors, message boxes, dialogs, closing and the status bar, and finally drawing in memory
 * without a window. The LayerTest cases share a frame, an application and a test window that
 * records what reaches it; a command goes from a menu item, button or key through the frame and
 * its enablers to that window. Dialogs are tested in two ways. With an answerer installed, the
 * call is recorded and returns the scripted answer; with a null one the real dialog opens, and a
 * zero timer set before the call works it from inside its modal loop.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <functional>

#include "platform/backbuffer.h"
#include "platform/dialogs.h"
#include "platform/system.h"
#include "tests/platform/test_app.h"

namespace {

// Searches depth first and gives the first item with this identifier, or null. An entry that opens
// a submenu may have an identifier of its own, as "&More" has 20, but it is passed over in favour
// of what lies inside it.
QAction* MenuAction(QMenu* menu, int id) {
    for (QAction* a : menu->actions()) {
        if (a->data().toInt() == id && !a->menu()) return a;
        if (a->menu())
            if (QAction* found = MenuAction(a->menu(), id)) return found;
    }
    return nullptr;
}

// Starts the search in each popup of the menu bar; every entry of the bar is taken to have a menu.
QAction* MenuAction(TDecoratedFrame& frame, int id) {
    for (QAction* popup : frame.Widget()->menuBar()->actions())
        if (QAction* a = MenuAction(popup->menu(), id)) return a;
    return nullptr;
}

// Leaves the separators out, so an index here differs from one in Gadgets(): the fixture's bar has
// button, gap, button, and its second button is [1] here but [2] there. The cast relies on a
// gadget that is no separator being a button.
std::vector<QAction*> ToolbarButtons(TDecoratedFrame& frame) {
    std::vector<QAction*> out;
    for (const auto& g : frame.GetControlBar()->Gadgets())
        if (!g->IsSeparator()) out.push_back(static_cast<TButtonGadget&>(*g).Action());
    return out;
}

// Shortcuts work in the active window, and activation comes some time after the request, so this
// waits for it.
void Activate(QWidget* w) {
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
}

TEST_F(LayerTest, MenuBarIsBuiltFromItsResource) {
    QMenuBar* bar = Frame().Widget()->menuBar();
    ASSERT_EQ(bar->actions().size(), 2);
    QAction* file = bar->actions()[0];
    EXPECT_EQ(file->text(), "&File");
    EXPECT_EQ(file->data().toInt(), 10);
    const QList<QAction*> items = file->menu()->actions();
    ASSERT_EQ(items.size(), 5);
    // The text after the tab is shown by Qt as the item's shortcut. The hint for the same command,
    // checked below, is "New", without the ampersand and the key.
    EXPECT_EQ(items[0]->text(), "&New\tCtrl+N");
    EXPECT_EQ(items[0]->data().toInt(), 11);
    EXPECT_EQ(items[1]->text(), "&Check");
    EXPECT_TRUE(items[2]->isSeparator());
    ASSERT_NE(items[3]->menu(), nullptr);
    EXPECT_EQ(items[3]->text(), "&More");
    EXPECT_EQ(items[3]->data().toInt(), 20);
    EXPECT_EQ(items[3]->menu()->actions()[0]->text(), "&Always \"on\"");
    EXPECT_EQ(items[4]->text(), "&Orphan");
    // Without menu tracking the items carry no status hints.
    EXPECT_TRUE(items[0]->statusTip().isEmpty());
    EXPECT_EQ(Frame().HintText(11), "New");
    // Hints are found for items of other popups and submenus too, and an unknown identifier gives
    // an empty text.
    EXPECT_EQ(Frame().HintText(31), "Away & back");
    EXPECT_EQ(Frame().HintText(99), "");
}

TEST_F(LayerTest, ControlBarHoldsItsGadgetsInOrderWithEnterHints) {
    TControlBar* bar = Frame().GetControlBar();
    ASSERT_EQ(bar->Gadgets().size(), 3u);
    EXPECT_FALSE(bar->Gadgets()[0]->IsSeparator());
    EXPECT_TRUE(bar->Gadgets()[1]->IsSeparator());
    const QList<QAction*> actions = bar->Widget()->actions();
    ASSERT_EQ(actions.size(), 3);
    // The gap is a widget of its own in the toolbar, so its width can be measured; a button's
    // widget is found from its action in the same way.
    auto* gap = bar->Widget()->widgetForAction(actions[1]);
    ASSERT_NE(gap, nullptr);
    EXPECT_EQ(gap->width(), 10);
    EXPECT_EQ(actions[0]->data().toInt(), 11);
    EXPECT_EQ(actions[2]->data().toInt(), 12);
    EXPECT_FALSE(actions[0]->icon().isNull());
    EXPECT_EQ(actions[0]->toolTip(), "New");
    EXPECT_EQ(actions[0]->statusTip(), "New");
    EXPECT_EQ(bar->Widget()->iconSize(), QSize(20, 20));
    EXPECT_EQ(bar->Widget()->font().pointSize(), 10);
    EXPECT_FALSE(bar->Widget()->font().bold());

    // Changing the mode reaches the gadgets already in the bar and empties both of their tips.
    bar->SetHintMode(TControlBar::NoHints);
    EXPECT_TRUE(actions[0]->toolTip().isEmpty());
    EXPECT_TRUE(actions[0]->statusTip().isEmpty());
}

TEST_F(LayerTest, GadgetsStartAsGivenUntilTheEnablersRun) {
    // The frame has no client window, so there is nobody to ask about a command.
    TDecoratedFrame frame(nullptr, "bare", nullptr);
    auto* bar = new TControlBar(&frame);
    bar->Insert(*new TButtonGadget(11, 11));
    // The first button relies on the defaults, disabled and up, while this one is given as enabled
    // and down; until the bar is in a frame both stay as given.
    bar->Insert(*new TButtonGadget(11, 12, TButtonGadget::Command, true, TButtonGadget::Down));
    const auto& g = bar->Gadgets();
    QAction* first = static_cast<TButtonGadget&>(*g[0]).Action();
    QAction* second = static_cast<TButtonGadget&>(*g[1]).Action();
    EXPECT_FALSE(first->isEnabled());
    EXPECT_FALSE(first->isChecked());
    EXPECT_TRUE(second->isEnabled());
    EXPECT_TRUE(second->isChecked());
    // Inserting the bar runs the enablers at once, without a call to UpdateCommands.
    frame.Insert(*bar, TDecoratedFrame::Top);
    // Without a client nobody handles the commands: both are disabled now.
    EXPECT_FALSE(first->isEnabled());
    EXPECT_FALSE(second->isEnabled());
}

TEST_F(LayerTest, BarsWithoutAFrameStandAloneWithoutHintsOrCommands) {
    TControlBar bar(nullptr);
    // The hint texts come from the frame, so without one even EnterHints leaves the tips empty.
    bar.SetHintMode(TControlBar::EnterHints);
    bar.Insert(*new TButtonGadget(11, 11, TButtonGadget::Command, true));
    QAction* action = static_cast<TButtonGadget&>(*bar.Gadgets()[0]).Action();
    EXPECT_EQ(bar.Widget()->parent(), nullptr);
    EXPECT_TRUE(action->toolTip().isEmpty());
    action->trigger();  // dispatched to nobody
    // No frame also means no enablers, so the button keeps the state it was made with.
    EXPECT_TRUE(action->isEnabled());

    TStatusBar status(nullptr);
    EXPECT_EQ(status.Widget()->parent(), nullptr);
    status.SetText("alone");
    // Lets pending events run before the text is read, so that it must also survive them.
    QCoreApplication::processEvents();
    EXPECT_EQ(status.GetText(), "alone");
}

TEST_F(LayerTest, EnablersSetMenuItemsAndButtonsAlike) {
    // The enablers read these fields of the test window when UpdateCommands asks them, so a change
    // takes effect with the next update and not before.
    Window().newEnabled = false;
    Window().checkState = TCommandEnabler::Checked;
    Frame().UpdateCommands();
    const std::vector<QAction*> buttons = ToolbarButtons(Frame());
    EXPECT_FALSE(MenuAction(Frame(), 11)->isEnabled());
    EXPECT_FALSE(buttons[0]->isEnabled());
    EXPECT_TRUE(MenuAction(Frame(), 12)->isChecked());
    EXPECT_TRUE(buttons[1]->isChecked());
    // An action can be checked while its button is drawn otherwise, so the toolbar's widget is
    // looked at as well.
    auto* button =
        qobject_cast<QToolButton*>(Frame().GetControlBar()->Widget()->widgetForAction(buttons[1]));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isChecked());                      // shown pressed
    EXPECT_TRUE(MenuAction(Frame(), 13)->isEnabled());     // no enabler: always enabled
    EXPECT_FALSE(MenuAction(Frame(), 14)->isEnabled());    // nobody handles it
    EXPECT_FALSE(MenuAction(Frame(), 11)->isCheckable());  // its enabler never checks

    // The way back is tested too: an update must enable and uncheck again, not just the opposite.
    Window().newEnabled = true;
    Window().checkState = TCommandEnabler::Unchecked;
    Frame().UpdateCommands();
    EXPECT_TRUE(MenuAction(Frame(), 11)->isEnabled());
    EXPECT_TRUE(buttons[0]->isEnabled());
    EXPECT_FALSE(MenuAction(Frame(), 12)->isChecked());
    EXPECT_FALSE(button->isChecked());
}

// After the first update the test does not call UpdateCommands again. The new states must come
// from the menu opening, from a click in the window and, last, from time passing alone.
TEST_F(LayerTest, EnablersRunWhenAMenuOpensAfterEventsAndOnATimer) {
    QAction* item = MenuAction(Frame(), 11);
    Frame().UpdateCommands();
    ASSERT_TRUE(item->isEnabled());

    Window().newEnabled = false;
    QMenu* file = Frame().Widget()->menuBar()->actions()[0]->menu();
    // The item is checked right after popup, with no events served in between, because it must be
    // up to date by the time the menu is seen.
    file->popup(QPoint(0, 0));
    EXPECT_FALSE(item->isEnabled());
    file->hide();

    Window().newEnabled = true;
    QTest::mouseClick(Window().Widget(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(item->isEnabled());

    Window().newEnabled = false;
    // Nothing is sent to the window here, so just the timer can bring the change; two seconds are
    // allowed for it.
    EXPECT_TRUE(ServeUntil([&] { return !item->isEnabled(); }, 2000));
}

TEST_F(LayerTest, ADisabledCommandIsNeverDispatched) {
    Activate(Frame().Widget());
    Frame().UpdateCommands();
    QAction* item = MenuAction(Frame(), 11);
    ASSERT_TRUE(item->isEnabled());

    // A first use while the command is enabled shows that the key works at all. Otherwise the
    // count staying at 1 below would prove nothing.
    QTest::keyClick(Frame().Widget(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(Window().newCount, 1);

    // The items still show enabled, but the enabler now refuses: no way in.
    Window().newEnabled = false;
    QTest::keyClick(Frame().Widget(), Qt::Key_N, Qt::ControlModifier);
    // Key, menu item and direct Dispatch are tried in turn, and the count stays at 1 because the
    // enabler is asked again at the moment of use.
    item->trigger();
    EXPECT_FALSE(Frame().Dispatch(11));
    EXPECT_EQ(Window().newCount, 1);
    EXPECT_FALSE(Frame().IsCommandEnabled(11));

    QTest::keyClick(Frame().Widget(), Qt::Key_F5);
    EXPECT_EQ(Window().alwaysCount, 1);
    // This is the key of command 14, which nobody handles: pressing it does nothing, and Dispatch
    // returns false for it.
    QTest::keyClick(Frame().Widget(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(Frame().Dispatch(14));
    EXPECT_TRUE(Frame().Dispatch(31));
    EXPECT_EQ(Window().awayCount, 1);
}

TEST_F(LayerTest, AcceleratorsComeFromTheirTable) {
    const auto& table = Frame().GetAccelerators();
    ASSERT_EQ(table.size(), 3u);
    // Shortcuts carry their command in a property, so they are collected by command and the order
    // in which they were made does not matter.
    std::map<int, QKeySequence> keys;
    for (QShortcut* s : Frame().Widget()->findChildren<QShortcut*>())
        keys[s->property("command").toInt()] = s->key();
    EXPECT_EQ(keys[11], QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_EQ(keys[13], QKeySequence(Qt::Key_F5));
    EXPECT_EQ(keys[14], QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    // A table or menu that does not exist is refused with false, and the menu already in place
    // stays.
    EXPECT_FALSE(Frame().SetAcceleratorTable("MISSING"));
    EXPECT_FALSE(Frame().AssignMenu("MISSING"));
    EXPECT_EQ(Frame().Widget()->menuBar()->actions().size(), 2);  // kept
}

TEST_F(LayerTest, AssigningTheMenuAgainReplacesItsItems) {
    ASSERT_TRUE(Frame().AssignMenu("TEST"));
    EXPECT_EQ(Frame().Widget()->menuBar()->actions().size(), 2);
    // Had the old menus stayed as children of the frame beside the new ones, there would be more
    // than three.
    EXPECT_EQ(Frame().Widget()->findChildren<QMenu*>().size(), 3);  // two popups and one inside
    // The enablers reach the new items and the buttons, nothing else.
    Window().newEnabled = false;
    Frame().UpdateCommands();
    EXPECT_FALSE(MenuAction(Frame(), 11)->isEnabled());
    EXPECT_FALSE(ToolbarButtons(Frame())[0]->isEnabled());
    // Triggers the new item while it is disabled, which must not reach the window.
    Frame().Widget()->menuBar()->actions()[0]->menu()->actions()[0]->trigger();
    EXPECT_EQ(Window().newCount, 0);
}

// Sent directly, so that no test driver's idea of earlier clicks gets in.
void SendMouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers mods, QPoint at) {
    // button is the one whose state changes and held those down after the event. So a press has
    // its button in both, a release has it in the first alone, and a move names none as changed.
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, mods);
    QApplication::sendEvent(w, &e);
}

TEST_F(LayerTest, MouseEventsReachTheWindowInClientPixels) {
    QWidget* w = Window().Widget();
    const Qt::MouseButton none = Qt::NoButton, left = Qt::LeftButton, right = Qt::RightButton;
    // Asks the test window to write down moves as well as clicks.
    Window().noteMoves = true;
    SendMouse(w, QEvent::MouseButtonPress, left, left, Qt::ShiftModifier, {7, 9});
    SendMouse(w, QEvent::MouseMove, none, left, {}, {8, 10});
    SendMouse(w, QEvent::MouseButtonRelease, left, {}, {}, {8, 9});
    SendMouse(w, QEvent::MouseButtonDblClick, left, left, {}, {3, 4});
    SendMouse(w, QEvent::MouseButtonPress, right, right, Qt::ControlModifier, {20, 30});
    // The release of the right button has no entry in the list below: eight events are sent and
    // seven are noted.
    SendMouse(w, QEvent::MouseButtonRelease, right, {}, {}, {20, 30});
    SendMouse(w, QEvent::MouseButtonDblClick, right, right, {}, {21, 31});
    SendMouse(w, QEvent::MouseMove, none, {}, {}, {40, 41});
    // Each entry has the kind, the buttons and keys held as a sum of MK_ flags, and the position.
    // The first press is thus MK_LBUTTON with MK_SHIFT, and the release has 0 because nothing is
    // held any more.
    EXPECT_EQ(Window().mouse, (std::vector<std::string>{
                                  "ldown " + std::to_string(MK_LBUTTON | MK_SHIFT) + " 7,9",
                                  "move " + std::to_string(MK_LBUTTON) + " 8,10",
                                  "lup 0 8,9",
                                  "ldbl " + std::to_string(MK_LBUTTON) + " 3,4",
                                  "rdown " + std::to_string(MK_RBUTTON | MK_CONTROL) + " 20,30",
                                  "rdbl " + std::to_string(MK_RBUTTON) + " 21,31",
                                  "move 0 40,41",
                              }));
    // Moves without a button reach it too: the window tracks the mouse.
    EXPECT_TRUE(w->hasMouseTracking());
}

TEST_F(LayerTest, PaintRunsForInvalidatedPartsOnTheBackBuffer) {
    TTestWindow& w = Window();
    EXPECT_EQ(w.ClientSize, TSize(w.Widget()->width(), w.Widget()->height()));
    w.SetBkgndColor(RGB(50, 60, 70));
    EXPECT_EQ(w.GetBkgndColor(), RGB(50, 60, 70));
    {
        // Drawing through a client DC lands in the back buffer at once, so the pixel can be read
        // back without waiting for a paint. The block ends the DC before the window paints.
        TClientDC dc(w);
        dc.FillRect(TRect(20, 20, 30, 30), TBrush(RGB(9, 9, 9)));
        EXPECT_EQ(dc.GetPixel(25, 25), RGB(9, 9, 9));
    }
    const int before = w.paints;
    // A condition that stays false makes ServeUntil serve events for the whole time given. It is
    // used like this where something must not happen, or needs a moment to settle.
    ServeUntil([] { return false; }, 50);
    EXPECT_EQ(w.paints, before);  // drawing is shown, not painted anew

    // A null rectangle stands for the whole client area, and true asks for the background to be
    // erased first.
    InvalidateRect(w, nullptr, true);
    ASSERT_TRUE(ServeUntil([&] { return w.paints > before; }));
    EXPECT_TRUE(w.lastErase);
    EXPECT_EQ(w.lastRect, TRect(0, 0, w.ClientSize.cx, w.ClientSize.cy));
    EXPECT_EQ(w.backgroundAtPaint, RGB(50, 60, 70));  // erased before Paint
    TClientDC dc(w);
    // The square drawn earlier at this spot has gone with the erase, while the window's own mark
    // at 5,5 was painted after it.
    EXPECT_EQ(dc.GetPixel(25, 25), RGB(50, 60, 70));
    EXPECT_EQ(dc.GetPixel(5, 5), TTestWindow::kPainted);
    // What the window shows on the screen is the back buffer.
    ServeUntil([] { return false; }, 20);
    const QImage screen = w.Widget()->grab().toImage();
    EXPECT_EQ(screen.pixelColor(5, 5), QColor(1, 2, 3));
    EXPECT_EQ(screen.pixelColor(25, 25), QColor(50, 60, 70));

    const int partial = w.paints;
    // Without erasing, and for a part: Paint gets exactly this rectangle and not the whole area.
    w.InvalidateRect(TRect(40, 50, 60, 70), false);
    ASSERT_TRUE(ServeUntil([&] { return w.paints > partial; }));
    EXPECT_FALSE(w.lastErase);
    EXPECT_EQ(w.lastRect, TRect(40, 50, 60, 70));

    // Both counts are taken before the resize, so that the wait ends on a size event and a paint
    // that came after it.
    const int sizes = w.sizes, resized = w.paints;
    Frame().Widget()->resize(500, 400);
    ASSERT_TRUE(ServeUntil([&] { return w.sizes > sizes && w.paints > resized; }));
    EXPECT_EQ(w.ClientSize, TSize(w.Widget()->width(), w.Widget()->height()));
    EXPECT_TRUE(w.lastErase);
}

TEST_F(LayerTest, SleepOnTheWindowThreadFirstShowsWhatWasDrawn) {
    // Serves what is still waiting from the start, so that the pending update seen below comes
    // from the rectangle drawn here.
    ServeUntil([] { return false; }, 20);
    TClientDC dc(Window());
    dc.FillRect(TRect(0, 0, 4, 4), TBrush(RGB(200, 0, 0)));
    EXPECT_TRUE(Window().BackBuffer()->ScreenUpdatePending());
    // Sleep serves the drawing before it waits. Without that, the steps of an animation that draws
    // and sleeps in turn would not be seen.
    Sleep(1);
    EXPECT_FALSE(Window().BackBuffer()->ScreenUpdatePending());
}

TEST_F(LayerTest, CursorsComeFromResourcesWithTheirHotSpots) {
    TTestWindow& w = Window();
    EXPECT_EQ(w.GetCursorId(), IDC_ARROW);
    // With an application the number names a resource of the program, with null a system cursor,
    // so the same number can be found one way and not the other.
    EXPECT_TRUE(w.SetCursor(app.get(), 900));
    EXPECT_EQ(w.GetCursorId(), 900);
    EXPECT_EQ(w.Widget()->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(w.Widget()->cursor().hotSpot(), QPoint(3, 4));
    EXPECT_TRUE(w.SetCursor(nullptr, IDC_ARROW));
    EXPECT_EQ(w.Widget()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(w.GetCursorId(), IDC_ARROW);
    // A cursor that cannot be found gives false and leaves the present one in place, as the last
    // check shows.
    EXPECT_FALSE(w.SetCursor(app.get(), 901));  // no such resource
    EXPECT_FALSE(w.SetCursor(nullptr, 900));    // no such system cursor
    EXPECT_EQ(w.GetCursorId(), IDC_ARROW);
}

TEST_F(LayerTest, CaptureFollowsSetAndRelease) {
    EXPECT_EQ(GetCapture(), nullptr);
    SetCapture(Window());
    EXPECT_EQ(GetCapture(), &Window());
    // The layer's capture is Qt's mouse grab, so the two are checked together on setting and on
    // releasing.
    EXPECT_EQ(QWidget::mouseGrabber(), Window().Widget());
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    ReleaseCapture();  // harmless when nothing is captured
}

TEST_F(LayerTest, MessageBoxesAndBeepsAreRecordedAndAnswered) {
    // Answers by caption, so the two calls below get different results and it is seen that the
    // answer is passed through.
    platform_testing::AnswerMessageBoxes([](const platform_testing::TShownBox& box) {
        return box.caption == "Question" ? int(IDNO) : int(IDOK);
    });
    EXPECT_EQ(Window().MessageBox("Sure?", "Question", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(ShowMessageBox("Note", "Information", MB_OK | MB_ICONINFORMATION), IDOK);
    MessageBeep(MB_ICONHAND);
    // The records keep the order of the calls and the style bits unchanged. A box opened through a
    // window is marked as owned; one from ShowMessageBox is not.
    const auto shown = platform_testing::ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Sure?");
    EXPECT_EQ(shown[0].style, unsigned(MB_YESNOCANCEL | MB_ICONQUESTION));
    EXPECT_TRUE(shown[0].owned);
    EXPECT_FALSE(shown[1].owned);
    EXPECT_EQ(platform_testing::Beeps(), std::vector<unsigned>{MB_ICONHAND});
}

TEST_F(LayerTest, RealMessageBoxesOfferTheButtonsOfTheirStyle) {
    platform_testing::AnswerMessageBoxes(nullptr);
    struct Case {
        unsigned style;
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon;
        QMessageBox::StandardButton press;
        int answer;
    };
    // Together the rows cover four sets of buttons, boxes with and without an icon, and a
    // different button pressed each time, whose identifier must come back.
    const Case cases[] = {
        {MB_YESNOCANCEL | MB_ICONQUESTION, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
         QMessageBox::Question, QMessageBox::No, IDNO},
        {MB_OK | MB_ICONEXCLAMATION, QMessageBox::Ok, QMessageBox::Warning, QMessageBox::Ok, IDOK},
        {MB_OKCANCEL, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoIcon,
         QMessageBox::Cancel, IDCANCEL},
        {MB_YESNO | MB_ICONHAND, QMessageBox::Yes | QMessageBox::No, QMessageBox::Critical,
         QMessageBox::Yes, IDYES},
    };
    for (const Case& c : cases) {
        bool checked = false;
        // The callback may refer to locals of this pass, since MessageBox does not return before
        // the box is closed.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), "Caption");
            EXPECT_EQ(box->text(), "Text");
            EXPECT_EQ(box->standardButtons(), c.buttons);
            EXPECT_EQ(box->icon(), c.icon);
            checked = true;
            // The click closes the box, so the flag is set before it.
            box->button(c.press)->click();
        });
        EXPECT_EQ(Window().MessageBox("Text", "Caption", c.style), c.answer);
        EXPECT_TRUE(checked);
    }
}

TEST_F(LayerTest, AChoiceDialogListsItsLinesAndGivesTheOneChosen) {
    platform_testing::AnswerChoices(nullptr);
    const std::vector<std::string> lines{"1. first", "2. second", "3. third"};
    struct Case {
        const char* name;
        std::function<void(QDialog&, QListWidget&)> act;
        int chosen;
    };
    auto press = [](QDialog& dialog, QDialogButtonBox::StandardButton which) {
        dialog.findChild<QDialogButtonBox*>()->button(which)->click();
    };
    // The number is the row that Execute must return, counted from 0, or -1 for Cancel. The first
    // row is current from the start, so two steps down lead to 2.
    const Case cases[] = {
        {"OK at once takes the first",
         [&](QDialog& d, QListWidget&) { press(d, QDialogButtonBox::Ok); }, 0},
        {"down twice and OK",
         [&](QDialog& d, QListWidget& list) {
             QTest::keyClick(&list, Qt::Key_Down);
             QTest::keyClick(&list, Qt::Key_Down);
             press(d, QDialogButtonBox::Ok);
         },
         2},
        {"a double click",
         [](QDialog&, QListWidget& list) {
             const QRect row = list.visualItemRect(list.item(1));
             // Item views take their mouse input in the viewport, and the rectangle of a row is in
             // its coordinates, so the events are sent there.
             QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, row.center());
             QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, row.center());
         },
         1},
        {"Cancel", [&](QDialog& d, QListWidget&) { press(d, QDialogButtonBox::Cancel); }, -1},
    };
    for (const Case& c : cases) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr) << c.name;
            EXPECT_EQ(dialog->windowTitle(), "Open") << c.name;
            auto* list = dialog->findChild<QListWidget*>();
            ASSERT_NE(list, nullptr) << c.name;
            ASSERT_EQ(list->count(), 3) << c.name;
            EXPECT_EQ(list->item(2)->text(), "3. third") << c.name;
            EXPECT_NE(dialog->findChild<QLabel*>(), nullptr) << c.name;
            seen = true;
            c.act(*dialog, *list);
        });
        EXPECT_EQ(TChoiceDialog(&Window(), "Open", "Which one?", lines).Execute(), c.chosen)
            << c.name;
        EXPECT_TRUE(seen) << c.name;
    }
    // No lines: nothing to choose, nothing shown.
    EXPECT_EQ(TChoiceDialog(&Window(), "Open", "Which one?", {}).Execute(), -1);
}

TEST_F(LayerTest, TheMainWindowIsActiveAgainWhenAModalBoxOrDialogCloses) {
    platform_testing::AnswerMessageBoxes(nullptr);
    platform_testing::AnswerFileDialogs(nullptr);
    platform_testing::AnswerDialogs(nullptr);
    QWidget* main = Frame().Widget();
    // Must be called before the modal call, which blocks until the timer has closed what it finds.
    auto closeWhatIsShown = [] {
        QTimer::singleShot(0, [] {
            QWidget* modal = QApplication::activeModalWidget();
            ASSERT_NE(modal, nullptr);
            // Something else has the keyboard meanwhile, as a window manager might decide.
            modal->activateWindow();
            // Message boxes, file dialogs and the resource dialog are all QDialogs, so one reject
            // serves the four cases.
            qobject_cast<QDialog*>(modal)->reject();
        });
    };
    TOpenSaveDialog::TData data(0, "Games (*.g)|*.g|", nullptr, "", "*.g");
    const std::vector<std::function<void()>> modals = {
        [&] { Window().MessageBox("Text", "Caption", MB_OK); },
        [&] { ShowMessageBox("Text", "Caption", MB_OK); },  // owned by nobody
        [&] { TFileOpenDialog(&Window(), data).Execute(); },
        [&] { TDialog(&Window(), 2001).Execute(); },
    };
    for (std::size_t i = 0; i < modals.size(); i++) {
        // Each pass begins with the main window active, so that an earlier pass cannot stand in
        // for the result of this one.
        main->activateWindow();
        ASSERT_TRUE(ServeUntil([&] { return QApplication::activeWindow() == main; })) << i;
        closeWhatIsShown();
        modals[i]();
        // The window system reports activation in its own time, so this is polled. The index tells
        // which of the calls failed.
        EXPECT_TRUE(ServeUntil([&] { return QApplication::activeWindow() == main; })) << i;
    }
}

TEST_F(LayerTest, FileDialogsShareOneDataRecord) {
    TOpenSaveDialog::TData data(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, "Games (*.g)|*.g|", nullptr,
                                "", "*.g");
    // One answer for each dialog below, in order; the one without a value stands for Cancel. A
    // further dialog would need a further entry.
    std::vector<std::optional<std::string>> answers = {"/tmp/first.g", std::nullopt,
                                                       "/tmp/second.g"};
    std::size_t next = 0;
    platform_testing::AnswerFileDialogs(
        [&](const platform_testing::TFileDialogShown&) { return answers[next++]; });

    EXPECT_EQ(TFileOpenDialog(&Window(), data).Execute(), IDOK);
    EXPECT_EQ(data.FileName, "/tmp/first.g");
    // The second dialog is cancelled, so the record must still have the first name, which is also
    // the one this dialog offers.
    EXPECT_EQ(TFileSaveDialog(&Window(), data).Execute(), IDCANCEL);
    EXPECT_EQ(data.FileName, "/tmp/first.g");  // unchanged by Cancel
    EXPECT_EQ(TFileSaveDialog(&Window(), data).Execute(), IDOK);
    EXPECT_EQ(data.FileName, "/tmp/second.g");

    const auto shown = platform_testing::ShownFileDialogs();
    // The records hold what each dialog was given as it opened: an empty name for the first and
    // the first answer for the second.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_FALSE(shown[0].save);
    EXPECT_EQ(shown[0].fileName, "");
    EXPECT_EQ(shown[0].filter, "Games (*.g)|*.g|");
    EXPECT_EQ(shown[0].defaultExt, "*.g");
    EXPECT_EQ(shown[0].flags, unsigned(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY));
    EXPECT_TRUE(shown[1].save);
    EXPECT_EQ(shown[1].fileName, "/tmp/first.g");  // offers the name chosen last
}

TEST_F(LayerTest, RealFileDialogsTakeFilterExtensionAndMode) {
    platform_testing::AnswerFileDialogs(nullptr);
    TOpenSaveDialog::TData data(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                                "Checkers Game (*.qrl)|*.qrl|", nullptr, "", "*.qrl");
    for (bool save : {true, false}) {
        bool checked = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            // The record's filter is pairs of description and pattern separated by bars. Qt gets
            // the description, which already names the pattern, and the extension "*.qrl" becomes
            // the suffix "qrl".
            EXPECT_EQ(dialog->nameFilters(), QStringList{"Checkers Game (*.qrl)"});
            EXPECT_EQ(dialog->defaultSuffix(), "qrl");
            EXPECT_EQ(dialog->acceptMode(),
                      save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
            // Both passes use the same flags, but the demand for an existing file holds for
            // opening alone; a new game could not be saved otherwise.
            EXPECT_EQ(dialog->fileMode(), save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
            // Qt's own question about overwriting is turned off for both kinds of dialog.
            EXPECT_TRUE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
            checked = true;
            dialog->reject();
        });
        const int result = save ? TFileSaveDialog(&Window(), data).Execute()
                                : TFileOpenDialog(&Window(), data).Execute();
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_TRUE(checked);
    }
}

TEST_F(LayerTest, FileDialogsAreNoWiderThanTheirWindowAndShowTheirColumnsWhole) {
    platform_testing::AnswerFileDialogs(nullptr);
    QTemporaryDir dir;
    // One short and one long name, so that the name column is under pressure in a dialog no wider
    // than 600 pixels.
    for (const char* name : {"a.g", "a rather long name for a saved game of checkers.g"})
        QFile(dir.filePath(name)).open(QIODevice::WriteOnly);
    Frame().Widget()->resize(600, 560);
    TOpenSaveDialog::TData data(0, "Games (*.g)|*.g|", nullptr, dir.path().toStdString().c_str(),
                                "*.g");
    bool checked = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_LE(dialog->width(), Frame().Widget()->width());
        auto* list = dialog->findChild<QTreeView*>("treeView");
        ASSERT_NE(list, nullptr);
        // The file system model reads the folder in the background, so the rows are waited for
        // before the columns are measured.
        ASSERT_TRUE(ServeUntil([&] { return list->model()->rowCount(list->rootIndex()) == 2; }));
        QHeaderView* header = list->header();
        ASSERT_EQ(header->count(), 4);  // name, size, type, date
        // The name column takes the room that is left, and the other three are as wide as their
        // contents.
        EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::Stretch);
        ServeUntil([] { return false; }, 50);
        for (int i = 1; i < header->count(); i++) {
            EXPECT_EQ(header->sectionResizeMode(i), QHeaderView::ResizeToContents) << i;
            // The cast is needed because QTreeView makes sizeHintForColumn protected, while its
            // base class has it public.
            EXPECT_GE(header->sectionSize(i),
                      static_cast<QAbstractItemView*>(list)->sizeHintForColumn(i))
                << i;
        }
        // The columns together fit the visible width, so there is nothing to scroll sideways to.
        EXPECT_LE(header->length(), list->viewport()->width());
        checked = true;
        dialog->reject();
    });
    EXPECT_EQ(TFileOpenDialog(&Window(), data).Execute(), IDCANCEL);
    EXPECT_TRUE(checked);
}

TEST_F(LayerTest, ANameTypedWithoutExtensionTakesTheOneOfTheFileTypeChosen) {
    platform_testing::AnswerFileDialogs(nullptr);
    QTemporaryDir dir;
    TOpenSaveDialog::TData data(OFN_HIDEREADONLY, "Games (*.g)|*.g|Texts (*.t)|*.t|", nullptr,
                                dir.path().toStdString().c_str(), "*.g");
    // The number is the row of the file type: 0 keeps "g" from the record's extension, and 1 goes
    // to the second type, where "game" must become "game.t".
    for (int type : {0, 1}) {
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->nameFilters(), (QStringList{"Games (*.g)", "Texts (*.t)"}));
            EXPECT_EQ(dialog->defaultSuffix(), "g");
            auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
            ASSERT_NE(types, nullptr);
            if (type == 1) QTest::keyClick(types, Qt::Key_Down);  // the next file type
            EXPECT_EQ(types->currentIndex(), type);
            // The suffix must follow the type as soon as it is chosen, since Qt adds it when the
            // name is accepted.
            EXPECT_EQ(dialog->defaultSuffix(), type == 0 ? "g" : "t");
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            name->setText("game");
            QTest::keyClick(name, Qt::Key_Return);
        });
        EXPECT_EQ(TFileSaveDialog(&Window(), data).Execute(), IDOK);
        EXPECT_EQ(data.FileName, dir.filePath(type == 0 ? "game.g" : "game.t").toStdString());
        // The next dialog would otherwise be offered the full name just chosen.
        data.FileName.clear();
    }
}

TEST_F(LayerTest, DialogsAreBuiltFromTheirResourceInDialogUnits) {
    int answered = 0;
    // The answerer gets the dialog already built but not shown, and what it returns becomes the
    // result of Execute. It returns an int, and ASSERT macros need a void function, hence the
    // ADD_FAILURE with a return for a missing control.
    platform_testing::AnswerDialogs([&](int id, QDialog& dialog) -> int {
        answered = id;
        EXPECT_EQ(dialog.windowTitle(), "Test Dialog");
        const QFontMetrics fm(dialog.font());
        const QString sample = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        // A horizontal dialog unit is a quarter of the average letter width and a vertical one an
        // eighth of the font's height; adding 0.5 rounds to the nearest pixel. With a width of 6.5
        // and a height of 13, 200 by 100 units make 325 by 163 pixels.
        const double bx = fm.horizontalAdvance(sample) / 52.0, by = fm.height();
        EXPECT_EQ(dialog.width(), int(200 * bx / 4 + 0.5));
        EXPECT_EQ(dialog.height(), int(100 * by / 8 + 0.5));
        auto* multi = dialog.findChild<QPlainTextEdit*>("50");
        if (!multi) {
            ADD_FAILURE() << "no multi";
            return 0;
        }
        EXPECT_TRUE(multi->isReadOnly());
        EXPECT_EQ(multi->toPlainText(), "Several\nlines");
        // The controls are placed by the same units as the dialog itself, 40 across and 30 high
        // for this one.
        EXPECT_EQ(multi->geometry().x(), int(40 * bx / 4 + 0.5));
        EXPECT_EQ(multi->geometry().height(), int(30 * by / 8 + 0.5));
        auto* single = dialog.findChild<QLineEdit*>("51");
        if (!single) {
            ADD_FAILURE() << "no single";
            return 0;
        }
        EXPECT_FALSE(single->hasFrame());
        EXPECT_EQ(single->text(), "one line");
        auto* ok = dialog.findChild<QPushButton*>("1");
        if (!ok) {
            ADD_FAILURE() << "no ok";
            return 0;
        }
        EXPECT_TRUE(ok->isDefault());
        EXPECT_EQ(ok->text(), "Ok");
        auto* icon = dialog.findChild<QLabel*>("-1");
        if (!icon) {
            ADD_FAILURE() << "no icon";
            return 0;
        }
        // The frame fits the 32-pixel icon, as an icon control sizes itself.
        EXPECT_EQ(icon->pos(), QPoint(int(4 * bx / 4 + 0.5), int(4 * by / 8 + 0.5)));
        // The contents are measured without the frame, which therefore has to be added around the
        // 32 pixels.
        EXPECT_EQ(icon->contentsRect().size(), QSize(32, 32));
        EXPECT_EQ(icon->pixmap().size(), QSize(32, 32));
        // Fixed size, with a close box and neither minimise nor maximise button.
        EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
        EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinMaxButtonsHint);
        EXPECT_TRUE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
        // A number that no button has, so that the check below can only be met by this answer.
        return 7;
    });
    EXPECT_EQ(TDialog(&Window(), 2001).Execute(), 7);
    EXPECT_EQ(answered, 2001);
    // There is no such resource, so the dialog cannot be built and the result is -1.
    EXPECT_EQ(TDialog(&Window(), 2999).Execute(), -1);

    // Shown for real, each button ends it with its identifier.
    platform_testing::AnswerDialogs(nullptr);
    // The object name of a button is its identifier, so the same text finds the button and gives
    // the expected result.
    for (const char* button : {"1", "2"}) {
        QTimer::singleShot(0, [button] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->findChild<QPushButton*>(button)->click();
        });
        EXPECT_EQ(TDialog(&Window(), 2001).Execute(), std::atoi(button));
    }
    // Closing the window itself, as its close box does, counts as Cancel.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_EQ(TDialog(&Window(), 2001).Execute(), IDCANCEL);
}

TEST_F(LayerTest, ClosingAsksCanCloseOnce) {
    Window().allowClose = false;
    EXPECT_FALSE(Frame().CloseWindow());
    EXPECT_TRUE(Frame().Widget()->isVisible());
    EXPECT_EQ(Window().canCloseAsked, 1);

    // A second close while the first is being decided does not ask again.
    Window().allowClose = true;
    // Makes the window ask for a close again while it is being asked. The count goes from 1 to 2
    // and not to 3, so the inner request was turned away.
    Window().closeAgainInside = true;
    EXPECT_TRUE(Frame().CloseWindow());
    EXPECT_EQ(Window().canCloseAsked, 2);
    EXPECT_FALSE(Frame().Widget()->isVisible());
}

TEST_F(LayerTest, PostQuitMessageEndsTheLoopWithItsCode) {
    // The timer fires when Run has started the loop, so the quit request comes from inside it.
    QTimer::singleShot(0, [] { PostQuitMessage(3); });
    EXPECT_EQ(app->Run(), 3);
    EXPECT_EQ(platform_testing::QuitRequests(), std::vector<int>{3});
    EXPECT_EQ(Window().canCloseAsked, 0);  // the frame is not asked
}

TEST_F(LayerTest, FrameShowsTitleIconAndAnEmptyRecessedStatusBar) {
    EXPECT_EQ(Frame().GetCaption(), "Test frame");
    const QList<QSize> sizes = Frame().Widget()->windowIcon().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
    EXPECT_EQ(app->status->GetText(), "");
    EXPECT_EQ(Frame().Widget()->statusBar(), app->status->Widget());
    auto* label = app->status->Widget()->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->frameShadow(), QFrame::Sunken);
    app->status->SetText("hello");
    EXPECT_EQ(app->status->GetText(), "hello");
    EXPECT_EQ(Frame().GetStatusBar(), app->status);
}

TEST_F(LayerTest, ALongStatusTextIsCutAndNeverWidensTheFrame) {
    ServeUntil([] { return false; }, 20);
    const QSize before = Frame().Widget()->size();
    // 400 letters are far wider than the frame. The size must hold and GetText must still give the
    // whole text, since it is cut just for display.
    app->status->SetText(std::string(400, 'x').c_str());
    ServeUntil([] { return false; }, 50);
    EXPECT_EQ(app->status->GetText(), std::string(400, 'x'));
    EXPECT_EQ(Frame().Widget()->size(), before);
    // The frame's minimum must not grow with the text either, or it could no longer be made
    // smaller.
    EXPECT_LT(Frame().Widget()->minimumSizeHint().width(), before.width());
}

TEST_F(LayerTest, AButtonsHintShowsInTheRecessedFieldAndTheTextComesBack) {
    // Gives the buttons the status tips that the event below carries.
    Frame().GetControlBar()->SetHintMode(TControlBar::EnterHints);
    app->status->SetText("thinking");
    // The field can report itself visible only in a frame that is shown.
    Frame().Show();
    QToolBar* bar = Frame().GetControlBar()->Widget();
    QWidget* button = bar->widgetForAction(ToolbarButtons(Frame())[0]);
    ASSERT_NE(button, nullptr);
    auto* field = app->status->Widget()->findChild<QLabel*>();
    ASSERT_NE(field, nullptr);

    // The hover's status tip travels up from the button to the frame.
    QStatusTipEvent enter(ToolbarButtons(Frame())[0]->statusTip());
    QCoreApplication::sendEvent(button, &enter);
    EXPECT_EQ(field->text(), "New");
    EXPECT_TRUE(field->isVisible());
    EXPECT_EQ(field->frameShadow(), QFrame::Sunken);
    // QStatusBar's own temporary message would cover the field, so the hint is put into the field
    // instead. GetText still gives the text beneath it.
    EXPECT_TRUE(app->status->Widget()->currentMessage().isEmpty());
    EXPECT_EQ(app->status->GetText(), "thinking");

    // A text set under a hint is kept and not shown yet; when the hint goes, the newest text
    // appears and not the one from before.
    app->status->SetText("played");  // arrives while the hint shows
    EXPECT_EQ(field->text(), "New");
    // An empty tip is what Qt sends when the pointer leaves, and it ends the hint.
    QStatusTipEvent leave{QString()};
    QCoreApplication::sendEvent(button, &leave);
    EXPECT_EQ(field->text(), "played");
    EXPECT_EQ(app->status->GetHint(), "");
}

TEST(MemoryDC, DrawsWithItsOwnPenAndBrushUntilOthersAreSelected) {
    TMemoryDC dc(20, 20, RGB(7, 7, 7));
    EXPECT_EQ(dc.GetPixel(3, 3), RGB(7, 7, 7));
    // Reading outside the surface gives black rather than the background colour.
    EXPECT_EQ(dc.GetPixel(-1, 3), TColor::Black);  // outside
    // Drawn before anything is selected, so the outline at 2,2 shows the default black pen and the
    // inside the default white brush.
    dc.Rectangle(2, 2, 8, 8);
    EXPECT_EQ(dc.GetPixel(2, 2), TColor::Black);
    EXPECT_EQ(dc.GetPixel(4, 4), TColor::White);
    dc.SelectObject(TPen(RGB(0, 255, 0), 1));
    dc.SelectObject(TBrush(RGB(0, 0, 255)));
    // The ellipse fills the box from 10 to 18, so 10,14 is on its left edge, in the pen's colour,
    // and 14,14 is its centre, in the brush's.
    dc.Ellipse(10, 10, 18, 18);
    EXPECT_EQ(dc.GetPixel(10, 14), RGB(0, 255, 0));
    EXPECT_EQ(dc.GetPixel(14, 14), RGB(0, 0, 255));
    // Fills outwards from the corner until it meets green, whatever other colours lie between. So
    // the rectangle drawn before is painted over in blue as well, and the green outline stops the
    // fill.
    EXPECT_TRUE(dc.ExtFloodFill(TPoint(0, 0), RGB(0, 255, 0), FLOODFILLBORDER));
    EXPECT_EQ(dc.GetPixel(0, 19), RGB(0, 0, 255));
    // Brings back the default pen and brush; what is already drawn stays.
    dc.RestoreObjects();
    EXPECT_EQ(dc.GetPen().GetColor(), TColor::Black);
    EXPECT_EQ(dc.GetBrush().GetColor(), TColor::White);
    dc.MoveTo(0, 0);
    // A line leaves out its last point: 4,0 is black and 5,0 still blue from the fill, though the
    // current position is now 5,0.
    dc.LineTo(5, 0);
    EXPECT_EQ(dc.GetCurrentPosition(), TPoint(5, 0));
    EXPECT_EQ(dc.GetPixel(4, 0), TColor::Black);
    EXPECT_EQ(dc.GetPixel(5, 0), RGB(0, 0, 255));
    dc.SelectObject(TBrush::Hollow());
    // With a hollow brush there is nothing to fill with, and the call says so with false.
    EXPECT_FALSE(dc.ExtFloodFill(TPoint(1, 1), TColor::Black, FLOODFILLBORDER));
    dc.SelectObject(TPen(TColor::Black, 1, PS_NULL));
    // The line runs down column 5 through 5,5, but the null pen draws nothing, so the blue stays.
    dc.LineTo(5, 10);
    EXPECT_EQ(dc.GetPixel(5, 5), RGB(0, 0, 255));
    EXPECT_TRUE(dc.SetPixel(1, 1, RGB(1, 1, 1)));
    // The surface is 20 wide, so x goes from 0 to 19, and a pixel at 20 is refused.
    EXPECT_FALSE(dc.SetPixel(20, 1, RGB(1, 1, 1)));
    EXPECT_EQ(dc.Snapshot().size(), QSize(20, 20));
}

}  // namespace
