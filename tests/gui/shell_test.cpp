/*
 * Checks the window as a user meets it: menus, shortcuts, toolbar, start state, closing and
 * saving, board drawing, the About dialog and the built-in pictures. Expected layouts stand in
 * tables that are compared with the live Qt objects, while commands go through the frame and show
 * their effect in the shared GameStatus, Window(), Driver and StatusBar. Boxes and dialogs are
 * answered by callbacks, which must be set before the action that opens them; what was shown is
 * then read from records. Menu states are read after UpdateCommands, and pixels after pending
 * paints have been served.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <fstream>
#include <map>
#include <set>

#include "engine/hashtable.h"
#include "engine/searcher.h"
#include "gui/command_ids.h"
#include "platform/backbuffer.h"
#include "platform/gadgets.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "tests/gui/gui_fixture.h"

namespace {

// A tree of expected entries: a command leaves items empty, a popup fills it with entries of the
// same type, as Options does with Level.
struct Item {
    int id;  // 0: a separator
    const char* text;
    std::vector<Item> items = {};  // of a popup
};

// Expected entries in the order shown, with the '&' of the mnemonic and the key name after the
// tab. Tests also use the positions, such as 4 for Options, so a new popup shifts them. The View
// popup and the engine choice are not in here; the menu bar test checks them by hand.
const std::vector<Item> kMenuBar = {
    {101,
     "&Game",
     {{102, "&New\tCtrl+N"},
      {103, "&Open"},
      {104, "&Save"},
      {105, "Save &as"},
      {0, ""},
      {106, "E&xit\tCtrl+X"}}},
    {111,
     "&Moves",
     {{115, "&Undo move\tPgUp"},
      {117, "&Undo All\tHome"},
      {116, "&Redo move\tPgDn"},
      {118, "&Redo All\tEnd"},
      {0, ""},
      {112, "&Normal Play"},
      {113, "&Two Player"},
      {114, "&Auto Play"}}},
    {150,
     "&Board",
     {{151, "&Invert Board\tCtrl+I"},
      {0, ""},
      {152, "&Setup position\tCtrl+S"},
      {153, "&Starting Position"},
      {154, "&Clear Board"},
      {155, "&Black to move"},
      {156, "&White to move"}}},
    {121, "&Action", {{122, "&Computer Go\tCtrl+G"}, {123, "&Force Move\tCtrl+F"}}},
    {131,
     "&Options",
     {{133,
       "&Level",
       {{253, "Easy"},
        {254, " 2 Seconds/Move"},
        {255, " 5 Seconds/Move"},
        {256, "10 Seconds/Move"},
        {257, "15 Seconds/Move"},
        {258, "30 Seconds/Move"},
        {259, "60 Seconds/Move"},
        {260, "Infinite"}}},
      {252, "&Sound"}}},
    {141, "&Help", {{301, "&About"}}},
};

// Walks the expected tree and the Qt actions side by side and calls itself for popups. The path in
// "where" grows with each level, so that a failure names its place. A wrong count returns from
// this call alone: that popup is given up, its neighbours are still compared.
void ExpectItems(const QList<QAction*>& actions, const std::vector<Item>& expected,
                 const std::string& where) {
    // The counts must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(actions.size(), qsizetype(expected.size())) << where;
    for (std::size_t i = 0; i < expected.size(); i++) {
        const Item& e = expected[i];
        QAction* a = actions[qsizetype(i)];
        const std::string at = where + " item " + std::to_string(i);
        if (e.id == 0) {
            EXPECT_TRUE(a->isSeparator()) << at;
            continue;
        }
        EXPECT_EQ(a->text().toStdString(), e.text) << at;
        EXPECT_EQ(a->data().toInt(), e.id) << at;
        // A command that has gained a popup fails here, and so does a popup that has lost its own.
        // The next line goes deeper only where a menu exists.
        EXPECT_EQ(a->menu() != nullptr, !e.items.empty()) << at;
        if (a->menu()) ExpectItems(a->menu()->actions(), e.items, at + " " + e.text);
    }
}

// Searches depth first and returns the first command with the id, or null. A popup's own id is
// never compared, so 133 (Level) is not found although the entries below it are. The menu must not
// be null.
QAction* FindItem(QMenu* menu, int id) {
    for (QAction* a : menu->actions()) {
        if (a->menu()) {
            if (QAction* found = FindItem(a->menu(), id)) return found;
        } else if (a->data().toInt() == id) {
            return a;
        }
    }
    return nullptr;
}

// The 16 places of the toolbar from left to right, 0 being a gap. Each id names both the command
// and its button's bitmap. Force Move (123) stands before Computer Go (122), unlike in the menu.
const int kToolbarOrder[] = {102, 103, 104, 0,   115, 123, 122, 116,
                             0,   151, 0,   152, 153, 154, 155, 156};

TEST_F(QuorlTest, MenuBarHoldsEveryPopupItemAndSeparatorOfTheCommandTable) {
    // The View popup of the panels and aids stands just before Help; the rest is the table.
    QList<QAction*> bar = Frame().Widget()->menuBar()->actions();
    // At least two entries are needed, because the View popup is found by counting back from the
    // end: size - 2 is the one before Help.
    ASSERT_GE(bar.size(), 2);
    QAction* view = bar[bar.size() - 2];
    EXPECT_EQ(view->data().toInt(), IDM_VIEW);
    EXPECT_EQ(view->text().toStdString(), "&View");
    EXPECT_NE(view->menu(), nullptr);
    // The list is a copy, so removing from it leaves the real menu bar alone. Without View the
    // positions match those of kMenuBar again.
    bar.removeAt(bar.size() - 2);
    // Options ends with the choice of the engine; the rest of it is the table's.
    const qsizetype options = 4;
    ASSERT_GT(bar.size(), options);
    EXPECT_EQ(bar[options]->data().toInt(), IDM_OPTIONS);
    EXPECT_EQ(bar[options]->text().toStdString(), "&Options");
    ASSERT_NE(bar[options]->menu(), nullptr);
    QList<QAction*> optionItems = bar[options]->menu()->actions();
    ASSERT_FALSE(optionItems.isEmpty());
    EXPECT_EQ(optionItems.back()->data().toInt(), CM_OPTIONSSTRONGENGINE);
    EXPECT_EQ(optionItems.back()->text().toStdString(), "S&trong engine");
    // Taken off the copied list once checked, so that what remains can be compared with the table
    // entry by entry.
    optionItems.removeLast();
    ExpectItems(optionItems, kMenuBar[options].items, "menu bar item 4 &Options");
    bar.removeAt(options);
    std::vector<Item> others = kMenuBar;
    // Options leaves both lists at the same position, which keeps the others in step. In the
    // messages of the comparison below, Help therefore counts as item 4.
    others.erase(others.begin() + options);
    ExpectItems(bar, others, "menu bar");
}

// The menu texts only show the key names; the keys themselves are QShortcut objects that carry
// their command in a property. Comparing whole maps also catches a shortcut that is not expected.
TEST_F(QuorlTest, AcceleratorsAreTheVirtualKeysOfTheCommandTable) {
    const std::map<int, QKeySequence> expected = {
        {102, QKeySequence(Qt::CTRL | Qt::Key_N)}, {106, QKeySequence(Qt::CTRL | Qt::Key_X)},
        {115, QKeySequence(Qt::Key_PageUp)},       {117, QKeySequence(Qt::Key_Home)},
        {116, QKeySequence(Qt::Key_PageDown)},     {118, QKeySequence(Qt::Key_End)},
        {151, QKeySequence(Qt::CTRL | Qt::Key_I)}, {152, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {122, QKeySequence(Qt::CTRL | Qt::Key_G)}, {123, QKeySequence(Qt::CTRL | Qt::Key_F)},
    };
    std::map<int, QKeySequence> shortcuts;
    for (QShortcut* s : Frame().Widget()->findChildren<QShortcut*>()) {
        // Checked before the assignment, since a second shortcut for the same command would
        // silently replace the first in the map.
        EXPECT_EQ(shortcuts.count(s->property("command").toInt()), 0u);
        shortcuts[s->property("command").toInt()] = s->key();
        // With this context a key works wherever the focus is inside the active window.
        EXPECT_EQ(s->context(), Qt::WindowShortcut);
    }
    EXPECT_EQ(shortcuts, expected);
}

TEST_F(QuorlTest, ToolbarHoldsItsButtonsAndSeparatorsCreatedDisabledAndUp) {
    TControlBar* bar = Frame().GetControlBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetHintMode(), TControlBar::EnterHints);
    EXPECT_EQ(bar->Widget()->font().pointSize(), 10);
    EXPECT_FALSE(bar->Widget()->font().bold());
    EXPECT_FALSE(bar->Widget()->font().italic());
    EXPECT_EQ(bar->Widget()->orientation(), Qt::Horizontal);
    EXPECT_EQ(Frame().Widget()->toolBarArea(bar->Widget()), Qt::TopToolBarArea);
    const auto& gadgets = bar->Gadgets();
    ASSERT_EQ(gadgets.size(), std::size(kToolbarOrder));
    for (std::size_t i = 0; i < gadgets.size(); i++) {
        SCOPED_TRACE(i);
        const int id = kToolbarOrder[i];
        if (id == 0) {
            // Must be an ASSERT: the static_cast below is unchecked and would be undefined for a
            // gadget of the other kind. The same holds for the buttons further down.
            ASSERT_TRUE(gadgets[i]->IsSeparator());
            EXPECT_EQ(static_cast<TSeparatorGadget&>(*gadgets[i]).GetSize(), 10);
            continue;
        }
        ASSERT_FALSE(gadgets[i]->IsSeparator());
        auto& button = static_cast<TButtonGadget&>(*gadgets[i]);
        EXPECT_EQ(button.GetId(), id);
        EXPECT_EQ(button.GetBitmapId(), id);
        EXPECT_EQ(button.GetType(), TButtonGadget::Command);
        // This is the state given at creation. The enabled state that the user sees comes from a
        // later command update, which the fresh start test checks.
        EXPECT_FALSE(button.InitiallyEnabled());
        EXPECT_EQ(button.InitialState(), TButtonGadget::Up);
        EXPECT_EQ(button.Action()->data().toInt(), id);
        EXPECT_FALSE(button.Action()->icon().isNull());
        // Its hint is the command's menu text.
        EXPECT_FALSE(button.Action()->toolTip().isEmpty());
    }
    // Place 4 is command 115, whose menu text "&Undo move\tPgUp" must lose both its '&' and the
    // part from the tab on.
    EXPECT_EQ(static_cast<TButtonGadget&>(*gadgets[4]).Action()->toolTip(), "Undo move");
    // The Qt bar shows them in the same order, the gaps 10 pixels wide.
    const QList<QAction*> actions = bar->Widget()->actions();
    ASSERT_EQ(actions.size(), qsizetype(std::size(kToolbarOrder)));
    for (std::size_t i = 0; i < std::size(kToolbarOrder); i++) {
        if (kToolbarOrder[i] == 0)
            EXPECT_EQ(bar->Widget()->widgetForAction(actions[qsizetype(i)])->width(), 10);
        else
            EXPECT_EQ(actions[qsizetype(i)]->data().toInt(), kToolbarOrder[i]);
    }
}

TEST_F(QuorlTest, TitleIconAndAnEmptyStatusBar) {
    EXPECT_EQ(Frame().GetCaption(), "Quorl 99 - Nov 10 1999");
    ASSERT_NE(StatusBar, nullptr);
    EXPECT_EQ(Frame().GetStatusBar(), StatusBar);
    EXPECT_EQ(StatusBar->GetText(), "");
    EXPECT_EQ(Frame().GetClientWindow(), MainWindowPtr);
    // The two sizes are looked for rather than compared as a whole list, so further sizes in the
    // icon do no harm.
    const QList<QSize> sizes = Frame().Widget()->windowIcon().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
}

TEST_F(QuorlTest, FreshStartShowsNormalPlaySoundFiveSecondsAndBlackToMove) {
    // Brings the enabled and checked states of the actions in line with the game; they are read
    // only after this.
    Frame().UpdateCommands();
    auto item = [&](int id) {
        for (QAction* popup : Frame().Widget()->menuBar()->actions())
            if (QAction* a = FindItem(popup->menu(), id)) return a;
        // The cast gives both returns of the lambda the same type, which the deduced return type
        // needs. A plain nullptr would not compile.
        return static_cast<QAction*>(nullptr);
    };
    // Null for a command without a button, such as 105 (Save as). The loop below then checks the
    // menu entry alone.
    auto button = [&](int id) {
        for (const auto& g : Frame().GetControlBar()->Gadgets())
            if (!g->IsSeparator() && g->GetId() == id)
                return static_cast<TButtonGadget&>(*g).Action();
        return static_cast<QAction*>(nullptr);
    };
    struct State {
        int id;
        bool enabled, checked;
    };
    // Id, enabled, checked. Undo and Redo (115 to 118) are off while no move is recorded, and 153
    // to 156 are off outside setup mode. Checked and enabled are independent: 155 is checked
    // though disabled, as Black is to move.
    const State menu[] = {
        {102, true, false},  {103, true, false},  {104, true, false},  {105, true, false},
        {106, true, false},  {115, false, false}, {117, false, false}, {116, false, false},
        {118, false, false}, {112, true, true},   {113, true, false},  {114, true, false},
        {151, true, false},  {152, true, false},  {153, false, false}, {154, false, false},
        {155, false, true},  {156, false, false}, {122, true, false},  {123, false, false},
        {253, true, false},  {254, true, false},  {255, true, true},   {256, true, false},
        {257, true, false},  {258, true, false},  {259, true, false},  {260, true, false},
        {252, true, true},   {301, true, false},
    };
    for (const State& s : menu) {
        QAction* a = item(s.id);
        ASSERT_NE(a, nullptr) << s.id;
        EXPECT_EQ(a->isEnabled(), s.enabled) << s.id;
        EXPECT_EQ(a->isChecked(), s.checked) << s.id;
        if (QAction* b = button(s.id)) {
            EXPECT_EQ(b->isEnabled(), s.enabled) << "button " << s.id;
            EXPECT_EQ(b->isChecked(), s.checked) << "button " << s.id;
        }
    }
    // Black to move shows pressed although disabled outside setup mode.
    auto* black =
        qobject_cast<QToolButton*>(Frame().GetControlBar()->Widget()->widgetForAction(button(155)));
    ASSERT_NE(black, nullptr);
    EXPECT_TRUE(black->isChecked());
    EXPECT_FALSE(black->isEnabled());

    // The starting position, Black to move, nothing recorded.
    int start[BOARD_SIZE];
    TMoveGenerator.InitBoard(start);
    // The expected board comes from the move generator's own InitBoard, so the test holds no
    // second copy of the starting position.
    EXPECT_TRUE(std::equal(start, start + BOARD_SIZE, GameStatus.Board));
    EXPECT_EQ(GameStatus.Turn, BLACK);
    EXPECT_TRUE(std::equal(start, start + BOARD_SIZE, GameRecord.initialBoard));
    EXPECT_EQ(GameRecord.initialSide, BLACK);
    EXPECT_EQ(GameRecord.moveCount, 0);
    EXPECT_FALSE(Window().Changed);
    EXPECT_TRUE(Window().Untitled);
}

TEST_F(QuorlTest, ProgramWideObjectsStartAsTheGameNeedsThem) {
    EXPECT_FALSE(GameStatus.Thinking);
    EXPECT_FALSE(GameStatus.StopRequest);
    EXPECT_FALSE(GameStatus.MoveReady);
    EXPECT_EQ(GameStatus.MouseCursor, 0);
    EXPECT_FALSE(GameStatus.InvertBoard);
    EXPECT_EQ(GameStatus.Level, 2);
    EXPECT_EQ(GameStatus.LevelTime, 2);
    EXPECT_EQ(GameStatus.PlayMode, NormalPlay);
    EXPECT_TRUE(GameStatus.SoundOn);
    EXPECT_FALSE(GameStatus.SetupMode);
    EXPECT_EQ(GameStatus.SetupPiece, BMAN);
    // Black's men on row 5 can move, each square listed once.
    EXPECT_EQ(std::vector<int>(GameStatus.PossibleStart, GameStatus.PossibleStart + 5),
              (std::vector<int>{32, 33, 34, 35, 0}));
    // The list above holds starting squares and ends with 0; this counts moves. Four men have
    // seven between them, because three can go two ways and the one at the edge only one.
    EXPECT_EQ(GameStatus.LegalMoves.NumMoves, 7);

    ASSERT_NE(HashTable, nullptr);
    EXPECT_EQ(HashTable->bucketCount, 262144);
    EXPECT_EQ(HashTable->bucketSize, 1);
    // The addresses are compared, not the values: the searcher must look at the very flags in
    // GameStatus, or a stop request set there would never reach it.
    EXPECT_EQ(TSearcher.Host.StopRequest, &GameStatus.StopRequest);
    EXPECT_EQ(TSearcher.Host.MoveReady, &GameStatus.MoveReady);

    EXPECT_EQ(Driver.DarkSquareColor, RGB(0, 128, 128));
    EXPECT_EQ(Driver.BlackTopColor, RGB(255, 0, 0));
    EXPECT_EQ(Driver.WhiteTopColor, RGB(192, 192, 192));
    EXPECT_EQ(Driver.BlackSideColor, RGB(128, 0, 0));
    EXPECT_EQ(Driver.WhiteSideColor, RGB(128, 128, 128));

    EXPECT_EQ(Window().GetBkgndColor(), RGB(128, 128, 128));
    ASSERT_NE(Window().FileData, nullptr);
    EXPECT_EQ(Window().FileData->Flags, unsigned(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY));
    EXPECT_EQ(Window().FileData->Filter, "Checkers Game (*.qrl)|*.qrl|PDN Game (*.pdn)|*.pdn|");
    EXPECT_EQ(Window().FileData->CustomFilter, "");
    EXPECT_EQ(Window().FileData->InitialDir, "");
    EXPECT_EQ(Window().FileData->DefExt, "*.qrl");
    EXPECT_EQ(Window().FileData->FileName, "");
}

TEST_F(QuorlTest, StatusTextFromTheSearcherReachesTheStatusBar) {
    // Calls the hook the way the searcher would, with the context stored beside it, so the test
    // needs no search to run.
    TSearcher.Host.Progress(TSearcher.Host.ProgressContext, "depth 9");
    EXPECT_EQ(StatusBar->GetText(), "depth 9");
}

// Shared helpers for the question asked before a changed game is closed. A test sets Changed and
// the answer, calls CanClose, and then looks at the boxes shown and at the state left behind.
class CanCloseTest : public QuorlTest {
  protected:
    // Must be called before the box can open. The lambda copies the answer, since it runs after
    // this method has returned.
    void Answer(int answer) {
        platform_testing::AnswerMessageBoxes(
            [answer](const platform_testing::TShownBox&) { return answer; });
    }
    // Expects exactly one box since the records were last cleared, so it has to run before a test
    // does anything that opens another. A wrong count leaves this helper only; the calling test
    // goes on.
    void ExpectTheQuestion() {
        const auto shown = platform_testing::ShownMessageBoxes();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, "Do you wish to save it?");
        EXPECT_EQ(shown[0].caption, "Game has changed");
        EXPECT_EQ(shown[0].style, unsigned(MB_YESNOCANCEL | MB_ICONQUESTION));
        EXPECT_TRUE(shown[0].owned);
    }
    // GoogleTest builds a fixture object per test, so each gets an empty folder of its own, which
    // is removed with the object.
    QTemporaryDir dir;
};

TEST_F(CanCloseTest, AnUnchangedGameClosesWithoutAQuestion) {
    EXPECT_TRUE(Window().CanClose());
    EXPECT_TRUE(platform_testing::ShownMessageBoxes().empty());
}

TEST_F(CanCloseTest, CancelKeepsTheProgramAndTheGame) {
    Window().Changed = true;
    Answer(IDCANCEL);
    EXPECT_FALSE(Window().CanClose());
    ExpectTheQuestion();
    EXPECT_TRUE(Window().Changed);
    EXPECT_TRUE(platform_testing::ShownFileDialogs().empty());
    // The close box asks the same and the frame stays.
    EXPECT_FALSE(Frame().CloseWindow());
    EXPECT_TRUE(Frame().Widget()->isVisible());
}

TEST_F(CanCloseTest, NoClosesWithoutSaving) {
    Window().Changed = true;
    Answer(IDNO);
    EXPECT_TRUE(Window().CanClose());
    ExpectTheQuestion();
    EXPECT_TRUE(platform_testing::ShownFileDialogs().empty());
    // Answering No lets the window close but does not mark the game as saved.
    EXPECT_TRUE(Window().Changed);
}

TEST_F(CanCloseTest, YesOnAnUntitledGameOpensSaveAsAndCancellingItKeepsTheProgram) {
    Window().Changed = true;
    // A name left in FileData while the game is untitled; the dialog must open with an empty name
    // in spite of it.
    Window().FileData->FileName = "left over";
    Answer(IDYES);
    // An empty optional stands for a dialog that was cancelled. Saving then does not take place,
    // and CanClose must answer false just as for Cancel in the question itself.
    platform_testing::AnswerFileDialogs(
        [](const platform_testing::TFileDialogShown&) { return std::optional<std::string>(); });
    EXPECT_FALSE(Window().CanClose());
    ExpectTheQuestion();
    const auto dialogs = platform_testing::ShownFileDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(dialogs[0].save);
    EXPECT_EQ(dialogs[0].fileName, "");  // an untitled game offers no name
    EXPECT_TRUE(Window().Changed);
    EXPECT_TRUE(Window().Untitled);
}

TEST_F(CanCloseTest, YesSavesTheGameBeforeClosing) {
    Window().Changed = true;
    const std::string path = dir.filePath("game.qrl").toStdString();
    Answer(IDYES);
    platform_testing::AnswerFileDialogs([&](const platform_testing::TFileDialogShown&) {
        return std::optional<std::string>(path);
    });
    EXPECT_TRUE(Window().CanClose());
    EXPECT_EQ(QFile(QString::fromStdString(path)).size(), 83);  // a new game without moves
    EXPECT_FALSE(Window().Changed);
    EXPECT_FALSE(Window().Untitled);
    EXPECT_EQ(StatusBar->GetText(), "game saved ~ 0 moves");

    // Titled now: the next Yes saves under that name without a dialog.
    Window().Changed = true;
    // Without this the dialog of the first save would still be in the records, and the check for
    // no dialog would fail.
    platform_testing::ClearRecords();
    EXPECT_TRUE(Window().CanClose());
    EXPECT_TRUE(platform_testing::ShownFileDialogs().empty());
    // The flag can only be clear again if Yes was given and the file written, so this also shows
    // that the second save took place.
    EXPECT_FALSE(Window().Changed);
}

TEST_F(CanCloseTest, AFileThatCannotBeWrittenIsReportedAndKeepsTheGameChanged) {
    Window().Changed = true;
    // The folders in this path do not exist, so the file cannot even be opened. The next test
    // covers a file that opens and then refuses the data.
    const std::string path = dir.filePath("no/such/folder/game.qrl").toStdString();
    // Two boxes follow each other here and need different answers: the question gets Yes, which
    // starts the save, and the error box that follows gets OK.
    platform_testing::AnswerMessageBoxes([](const platform_testing::TShownBox& box) {
        return box.caption == "Game has changed" ? int(IDYES) : int(IDOK);
    });
    platform_testing::AnswerFileDialogs([&](const platform_testing::TFileDialogShown&) {
        return std::optional<std::string>(path);
    });
    EXPECT_FALSE(Window().CanClose());  // the game was not kept, so the program stays
    const auto shown = platform_testing::ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, "Unable to save file");
    EXPECT_EQ(shown[1].caption, "File Error");
    EXPECT_EQ(shown[1].style, unsigned(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_TRUE(Window().Changed);
    EXPECT_TRUE(Window().Untitled);
}

TEST_F(CanCloseTest, AFileThatOpensButCannotTakeTheGameIsReportedAndKeepsTheGameChanged) {
    // Opening succeeds, every write fails: the disk is full.
    if (!QFile::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    Window().Changed = true;
    platform_testing::AnswerMessageBoxes(
        [](const platform_testing::TShownBox&) { return int(IDOK); });
    platform_testing::AnswerFileDialogs([](const platform_testing::TFileDialogShown&) {
        return std::optional<std::string>("/dev/full");
    });
    // Saves by the command instead of by closing, so no question comes first and the error is the
    // only box. The result true says that the command was carried out, not that the save
    // succeeded.
    EXPECT_TRUE(Frame().Dispatch(CM_FILESAVE));
    const auto shown = platform_testing::ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Unable to save file");
    EXPECT_EQ(shown[0].caption, "File Error");
    EXPECT_EQ(shown[0].style, unsigned(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_TRUE(Window().Changed);
    EXPECT_TRUE(Window().Untitled);
    // The text "game saved" must not appear when the writing failed.
    EXPECT_EQ(StatusBar->GetText(), "");
}

TEST_F(QuorlTest, ExitEndsTheProgramWithoutTheQuestion) {
    Window().Changed = true;
    Frame().Widget()->activateWindow();
    // The shortcut answers only in the active window, so the key press must wait until the window
    // is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame().Widget()));
    QTest::keyClick(Frame().Widget(), Qt::Key_X, Qt::ControlModifier);
    // Exactly one quit request, with exit code 0. An empty list would mean that the key never
    // reached the command.
    EXPECT_EQ(platform_testing::QuitRequests(), std::vector<int>{0});
    EXPECT_TRUE(platform_testing::ShownMessageBoxes().empty());
    EXPECT_EQ(app->Run(), 0);  // the posted quit ends the loop at once
}

TEST(QuorlProgram, OwlMainRunsUntilExitAndReturnsZero) {
    // This test uses no fixture, since OwlMain builds the application and its windows itself. The
    // shared game status is therefore reset by hand here, and again at the end for whatever test
    // runs next.
    ResetGameStatus();
    platform_testing::ClearRecords();
    // Set before OwlMain, which does not return until the program ends. The callback runs inside
    // its event loop, once the windows exist, and sends Exit with a changed game to show that no
    // question comes up.
    QTimer::singleShot(50, [] {
        ASSERT_NE(MainWindowPtr, nullptr);
        MainWindowPtr->Changed = true;
        EXPECT_TRUE(MainWindowPtr->GetFrame()->Dispatch(CM_FILEEXIT));
    });
    EXPECT_EQ(OwlMain(0, nullptr), 0);
    EXPECT_TRUE(platform_testing::ShownMessageBoxes().empty());
    EXPECT_EQ(MainWindowPtr, nullptr);  // the windows are gone with the application
    EXPECT_EQ(StatusBar, nullptr);
    ResetGameStatus();
}

TEST_F(QuorlTest, ResizingRepaintsTheWholeBoardAtTheNewScale) {
    QWidget* client = Window().Widget();
    // One size after the other, larger and then smaller, so the scale has to change twice.
    for (QSize size : {QSize(700, 600), QSize(420, 380)}) {
        Frame().Widget()->resize(size);
        // A resize takes effect through events, so the pixels are read only when the scale fits
        // the client area, the window has noted its new size and no screen update is pending. The
        // expected scale is worked out by a separate TGraphics from the client's present size, at
        // each try.
        ASSERT_TRUE(ServeUntil([&] {
            TGraphics expected;
            expected.SetScale(client->width(), client->height());
            return Driver.SquareSize == expected.SquareSize &&
                   Window().ClientSize == TSize(client->width(), client->height()) &&
                   !Window().BackBuffer()->ScreenUpdatePending();
        }));
        TClientDC dc(Window());
        EXPECT_EQ(dc.GetPixel(1, 1), RGB(128, 128, 128));  // the gray around the board
        EXPECT_EQ(dc.GetPixel(Driver.OriginX - 3, Driver.OriginY + 10), RGB(192, 192, 192));
        const int S = Driver.SquareSize;
        // Half a square across and a third down lies on the top face of the man on 32. Other tests
        // use the same point to tell a piece from an empty square.
        EXPECT_EQ(dc.GetPixel(Driver.SquareX[32] + S / 2, Driver.SquareY[32] + S / 3),
                  Driver.BlackTopColor);
    }
}

TEST_F(QuorlTest, UpdateBoardRedrawsOnlyTheSquaresThatChanged) {
    // The condition never holds, so this just serves events until the limit runs out. A paint
    // still pending would otherwise wipe out the mark set below.
    ServeUntil([] { return false; }, 20);
    TClientDC dc(Window());
    const int S = Driver.SquareSize;
    // A mark on a square that will not change must survive.
    dc.SetPixel(Driver.SquareX[10] + 1, Driver.SquareY[10] + 1, RGB(1, 2, 3));
    // UpdateBoard compares this copy with GameStatus.Board, so the copy must be made before the
    // board is changed.
    int old[BOARD_SIZE];
    std::copy(GameStatus.Board, GameStatus.Board + BOARD_SIZE, old);
    GameStatus.Board[32] = EMPTY;  // 32 to 28
    GameStatus.Board[28] = BMAN;
    Window().UpdateBoard(old);
    // A redraw of the whole board would have painted over the single pixel on square 10, whose
    // contents are the same in both boards.
    EXPECT_EQ(dc.GetPixel(Driver.SquareX[10] + 1, Driver.SquareY[10] + 1), RGB(1, 2, 3));
    EXPECT_EQ(dc.GetPixel(Driver.SquareX[32] + S / 2, Driver.SquareY[32] + S / 3),
              Driver.DarkSquareColor);
    EXPECT_EQ(dc.GetPixel(Driver.SquareX[28] + S / 2, Driver.SquareY[28] + S / 3),
              Driver.BlackTopColor);
}

TEST_F(QuorlTest, InvertBoardTurnsTheBoardAtTheNextPaint) {
    ServeUntil([] { return false; }, 20);
    // Remembered because the command only sets the flag; the square's place changes when the board
    // is next painted. The wait below watches for that.
    const int x10 = Driver.SquareX[10];
    EXPECT_TRUE(Frame().Dispatch(CM_BOARDINVERTBOARD));
    EXPECT_TRUE(GameStatus.InvertBoard);
    ASSERT_TRUE(ServeUntil([&] { return Driver.SquareX[10] != x10; }));
    TClientDC dc(Window());
    const int S = Driver.SquareSize;
    // Columns and rows count from 0, so square 10 now lies in the seventh column and the eighth
    // row. With squares of 50 pixels that is 300 to the right of the origin and 350 below it.
    EXPECT_EQ(Driver.SquareX[10], Driver.OriginX + 6 * S);
    EXPECT_EQ(Driver.SquareY[10], Driver.OriginY + 7 * S);
    EXPECT_EQ(dc.GetPixel(Driver.SquareX[10] + S / 2, Driver.SquareY[10] + S / 3),
              Driver.WhiteTopColor);
}

TEST_F(QuorlTest, LevelsAndSoundSetTheGameStatus) {
    // The level is the id less 253. The time is not the number in the menu text: 256 reads "10
    // Seconds/Move" and sets 5.
    const struct {
        int id, level, time;
    } levels[] = {{253, 0, 0},  {254, 1, 1},  {255, 2, 2},  {256, 3, 5},
                  {257, 4, 10}, {258, 5, 15}, {259, 6, 30}, {260, 7, 36000000}};
    for (const auto& l : levels) {
        EXPECT_TRUE(Frame().Dispatch(unsigned(l.id)));
        EXPECT_EQ(GameStatus.Level, l.level);
        EXPECT_EQ(GameStatus.LevelTime, l.time);
    }
    EXPECT_TRUE(Frame().Dispatch(CM_OPTIONSSOUND));
    EXPECT_FALSE(GameStatus.SoundOn);
    EXPECT_EQ(StatusBar->GetText(), "sound disabled");
    EXPECT_TRUE(Frame().Dispatch(CM_OPTIONSSOUND));
    EXPECT_TRUE(GameStatus.SoundOn);
    EXPECT_EQ(StatusBar->GetText(), "sound enabled");

    // While thinking the levels are refused and Sound stays available.
    GameStatus.Thinking = true;
    // Dispatch gives false for a command that is disabled at the moment. The level must stay at 7,
    // which the last row of the table has set.
    EXPECT_FALSE(Frame().Dispatch(253));
    EXPECT_EQ(GameStatus.Level, 7);
    EXPECT_TRUE(Frame().Dispatch(CM_OPTIONSSOUND));
    EXPECT_FALSE(Frame().Dispatch(CM_FILESAVE));
    EXPECT_TRUE(Frame().IsCommandEnabled(CM_ACTIONFORCEMOVE));
    EXPECT_TRUE(Frame().IsCommandEnabled(CM_FILEEXIT));
    EXPECT_TRUE(Frame().IsCommandEnabled(CM_ABOUT));
    // The flag was set by hand and no search stands behind it, so it is cleared before the fixture
    // takes the window down.
    GameStatus.Thinking = false;
}

TEST_F(QuorlTest, EntriesThatBelongTogetherAreOneExclusiveGroupWithACheckMark) {
    // Popups by their place in the bar: 1 is Moves, 2 Board and 4 Options. View comes after these
    // and does not shift them.
    QMenu* moves = Frame().Widget()->menuBar()->actions()[1]->menu();
    QMenu* board = Frame().Widget()->menuBar()->actions()[2]->menu();
    QMenu* options = Frame().Widget()->menuBar()->actions()[4]->menu();
    const std::vector<std::vector<int>> groups = {
        {253, 254, 255, 256, 257, 258, 259, 260}, {112, 113, 114}, {155, 156}};
    std::set<QActionGroup*> seen;
    for (const auto& ids : groups) {
        QActionGroup* group = nullptr;
        for (int id : ids) {
            QAction* a = nullptr;
            for (QMenu* m : {moves, board, options})
                if (!a) a = FindItem(m, id);
            ASSERT_NE(a, nullptr) << id;
            // The first entry's group becomes the measure for the others in the row.
            if (!group) group = a->actionGroup();
            ASSERT_NE(group, nullptr) << id;
            EXPECT_EQ(a->actionGroup(), group) << id;
        }
        EXPECT_TRUE(group->isExclusive());
        // With each listed entry known to be in the group, an equal count proves that no other
        // entry has joined it.
        EXPECT_EQ(group->actions().size(), qsizetype(ids.size()));
        // The insert reports false for a group seen before, so two rows that share one group fail
        // here. They would otherwise uncheck each other's entries.
        EXPECT_TRUE(seen.insert(group).second);
    }
    // Toggles that stand alone stay check boxes.
    EXPECT_EQ(FindItem(options, CM_OPTIONSSOUND)->actionGroup(), nullptr);
    EXPECT_EQ(FindItem(board, 152)->actionGroup(), nullptr);

    // One level checked at a time, through the menu itself.
    auto* level = qobject_cast<QMenu*>(FindItem(options, 253)->parent());
    // The Level submenu is reached through the parent of one of its entries; the cast gives null
    // if that parent is not a menu.
    ASSERT_NE(level, nullptr);
    FindItem(options, 258)->trigger();
    Frame().UpdateCommands();
    EXPECT_EQ(GameStatus.Level, 5);
    // Counting over the whole submenu shows that the former choice, 255 at the start, has lost its
    // mark.
    int checked = 0;
    for (QAction* a : level->actions()) checked += a->isChecked();
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(FindItem(options, 258)->isChecked());

    // Drawn: a mark in the check column of the chosen entry only, no boxes on the others.
    level->resize(level->sizeHint());
    // Draws the menu into a picture without opening it on the screen. The resize before it gives
    // the rows their full geometry.
    const QImage picture = level->grab().toImage();
    // Counts the pixels that differ from the row's own background in a column 21 wide, beginning 4
    // pixels from the left. The background is sampled just left of that column, and two lines at
    // the top and bottom are left out to keep clear of the row's edges.
    auto marked = [&](int id) {
        const QRect row = level->actionGeometry(FindItem(options, id));
        const QRgb background = picture.pixel(row.left() + 2, row.center().y());
        int differing = 0;
        for (int y = row.top() + 2; y <= row.bottom() - 2; y++)
            for (int x = row.left() + 4; x < row.left() + 4 + 21; x++)
                differing += picture.pixel(x, y) != background;
        return differing;
    };
    // More than 10 pixels, not an exact number, as the shape of the mark is left to the drawing
    // style. An unchecked row must show none at all.
    EXPECT_GT(marked(258), 10);
    EXPECT_EQ(marked(253), 0);
    EXPECT_EQ(marked(260), 0);
}

TEST_F(QuorlTest, AboutShowsTheDialogOfItsResource) {
    // The checks sit in the callback, so without this flag the test would pass even if the dialog
    // never opened.
    bool inspected = false;
    platform_testing::AnswerDialogs([&](int id, QDialog& d) -> int {
        EXPECT_EQ(id, 1001);
        EXPECT_EQ(d.windowTitle(), "About Quorl");
        const QFontMetrics fm(d.font());
        // Dialog units follow the font: a quarter of the average letter width across, an eighth of
        // the font height down. With letters 8 wide and a height of 16, 277 by 140 units become
        // 554 by 280 pixels. Adding 0.5 before the cast rounds to the nearest pixel.
        const double bx =
            fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52.0;
        const double by = fm.height();
        EXPECT_EQ(d.width(), int(277 * bx / 4 + 0.5));
        EXPECT_EQ(d.height(), int(140 * by / 8 + 0.5));
        // At (21, 12) from the board window's top-left corner.
        EXPECT_EQ(d.pos(), Window().Widget()->mapToGlobal(
                               QPoint(int(21 * bx / 4 + 0.5), int(12 * by / 8 + 0.5))));
        // The controls carry their resource ids as object names, so they are found by number.
        auto* note = d.findChild<QPlainTextEdit*>("101");
        auto* web = d.findChild<QLineEdit*>("102");
        auto* mail = d.findChild<QLineEdit*>("103");
        auto* ok = d.findChild<QPushButton*>("1");
        // Reported by hand, because the ASSERT macros return without a value and this lambda has
        // to return an int. Going on would use a null pointer.
        if (!note || !web || !mail || !ok) {
            ADD_FAILURE() << "a control is missing";
            return IDCANCEL;
        }
        EXPECT_TRUE(note->isReadOnly());
        EXPECT_TRUE(note->toPlainText().contains("second beta"));
        // This property holds the rectangle in dialog units, so the comparison does not depend on
        // the font in use.
        EXPECT_EQ(note->property("dialogUnits").toRect(), QRect(44, 21, 220, 48));
        EXPECT_TRUE(web->isReadOnly());
        EXPECT_FALSE(web->hasFrame());
        EXPECT_EQ(web->text(), "https://quorl.example.org");
        EXPECT_EQ(mail->text(), "team@quorl.example.org");
        EXPECT_EQ(mail->property("dialogUnits").toRect(), QRect(44, 89, 216, 10));
        EXPECT_TRUE(ok->isDefault());
        EXPECT_EQ(ok->text(), "Ok");
        EXPECT_EQ(ok->property("dialogUnits").toRect(), QRect(215, 125, 50, 12));
        bool title = false;
        for (QLabel* label : d.findChildren<QLabel*>())
            if (label->text().startsWith("Quorl 99 beta")) title = true;
        EXPECT_TRUE(title);
        inspected = true;
        return IDOK;
    });
    EXPECT_TRUE(Frame().Dispatch(CM_ABOUT));
    EXPECT_TRUE(inspected);
}

TEST(QuorlResources, PicturesHaveTheirSizesColoursAndHotSpots) {
    for (int id : {102, 103, 104, 115, 116, 122, 123, 151, 152, 153, 154, 155, 156}) {
        const QImage image = resources::LoadBitmap(id).toImage();
        EXPECT_EQ(image.size(), QSize(20, 20)) << id;
        // Only fully opaque pixels are counted, so transparent ones do not use up any of the 16
        // colours allowed.
        std::set<QRgb> colours;
        for (int y = 0; y < image.height(); y++)
            for (int x = 0; x < image.width(); x++)
                if (qAlpha(image.pixel(x, y)) == 255) colours.insert(image.pixel(x, y));
        EXPECT_LE(colours.size(), 16u) << id;
    }
    for (int id = 800; id <= 804; id++) {
        QPixmap picture;
        // Started at -1, which is no valid hot spot, so a load that left them unset would be
        // noticed.
        int x = -1, y = -1;
        ASSERT_TRUE(resources::LoadCursor(id, picture, x, y)) << id;
        EXPECT_EQ(picture.size(), QSize(32, 32));
        // The point is near the middle of the 32 by 32 picture, except for 804, which has it in
        // the top left corner.
        EXPECT_EQ(QPoint(x, y), id == 804 ? QPoint(0, 0) : QPoint(15, 15)) << id;
    }
    // The dragged pieces wear the board's colours: top face, side band and black outlines.
    const TGraphics board;
    // The expected colours come from a TGraphics with its defaults, so the pictures are held to
    // the board's palette and not to numbers repeated here. Even ids are White's pieces, odd ones
    // Black's.
    const struct {
        int id;
        TColor top, side;
    } pieces[] = {{800, board.WhiteTopColor, board.WhiteSideColor},
                  {801, board.BlackTopColor, board.BlackSideColor},
                  {802, board.WhiteTopColor, board.WhiteSideColor},
                  {803, board.BlackTopColor, board.BlackSideColor}};
    for (const auto& p : pieces) {
        QPixmap picture;
        int x = 0, y = 0;
        ASSERT_TRUE(resources::LoadCursor(p.id, picture, x, y));
        const QImage image = picture.toImage();
        std::set<std::uint32_t> colours;
        // Gathers the opaque colours without their alpha byte, to match what Rgb() gives. The sets
        // must be equal, so a single blended shade at an edge fails the test as surely as a
        // missing colour does.
        for (int py = 0; py < image.height(); py++)
            for (int px = 0; px < image.width(); px++)
                if (qAlpha(image.pixel(px, py)) == 255)
                    colours.insert(image.pixel(px, py) & 0xffffff);
        EXPECT_EQ(colours,
                  (std::set<std::uint32_t>{TColor::Black.Rgb(), p.top.Rgb(), p.side.Rgb()}))
            << p.id;
    }
    const QList<QSize> sizes = resources::LoadIcon("IDI_QUORL").availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
}

}  // namespace
