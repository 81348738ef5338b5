// The move list beside the board, on real widgets and events: it follows moves, jumps, files,
// new games and setup; a click or the keys on a move go there as Undo and Redo do; a screen
// reader reads it as a list of moves.
#include "gui/move_list.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDockWidget>
#include <QListWidget>
#include <QTemporaryDir>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/notation.h"
#include "gui/command_ids.h"
#include "gui/game_control.h"
#include "platform/gadgets.h"
#include "platform/panels.h"
#include "record/pdn.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/keyboard_support.h"
#include "tests/support/games.h"

namespace {

class MoveListTest : public TwoPlayerQuorlTest {
  protected:
    TListPanel& Panel() { return *Window().MoveList; }
    QListWidget* List() { return Panel().List(); }
    std::vector<std::string> Texts() {
        std::vector<std::string> out;
        for (const TListItem& item : Panel().Items()) out.push_back(item.text);
        return out;
    }
    void Play(const std::vector<std::string>& moves) {
        for (const std::string& m : moves) TypeMove(Widget(), m);
    }
    // A click on the list's item, as the user makes it.
    void Click(int index) {
        List()->doItemsLayout();
        const QRect r = List()->visualItemRect(List()->item(index));
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, r.center());
    }
    // The position the record's first n moves lead to.
    std::vector<int> After(int n) {
        int board[BOARD_SIZE];
        TPlayer side;
        const int position = GameRecord.position;
        GameRecord.GoTo(n, board, &side);
        int back[BOARD_SIZE];
        GameRecord.GoTo(position, back, &side);
        return Board(board);
    }
    std::string WritePdn(const char* name, const std::string& text) {
        const std::string path = dir.filePath(name).toStdString();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    void Open(const std::string& path) {
        platform_testing::AnswerFileDialogs([path](const platform_testing::TFileDialogShown&) {
            return std::optional<std::string>(path);
        });
        ASSERT_TRUE(Frame().Dispatch(CM_FILEOPEN));
    }

    QTemporaryDir dir;
};

TEST_F(MoveListTest, ThePanelStandsBesideTheBoardShownAndViewHidesIt) {
    ASSERT_NE(Window().MoveList, nullptr);
    QDockWidget* dock = Panel().Widget();
    EXPECT_TRUE(Panel().IsShown());
    EXPECT_TRUE(dock->isVisible());
    EXPECT_EQ(Panel().GetTitle(), "Moves");
    EXPECT_EQ(Frame().Widget()->dockWidgetArea(dock), Qt::RightDockWidgetArea);
    EXPECT_GE(dock->geometry().left(), Widget()->geometry().right());
    EXPECT_EQ(Texts(), std::vector<std::string>{"start"});
    EXPECT_EQ(Panel().Marked(), 0);
    Frame().UpdateCommands();
    EXPECT_TRUE(Frame().IsCommandEnabled(CM_VIEWMOVELIST));

    // Hidden from the list itself, it gives the keyboard back to the board.
    List()->setFocus();
    ASSERT_TRUE(List()->hasFocus());
    ASSERT_TRUE(Frame().Dispatch(CM_VIEWMOVELIST));
    EXPECT_FALSE(Panel().IsShown());
    EXPECT_TRUE(Widget()->hasFocus());
    // The board takes the room.
    const int width = Widget()->width();
    EXPECT_TRUE(ServeUntil([&] { return Widget()->width() > width; }));
    // Still kept while hidden, and shown again as it stands.
    Play({"11-15"});
    ASSERT_TRUE(Frame().Dispatch(CM_VIEWMOVELIST));
    EXPECT_TRUE(Panel().IsShown());
    EXPECT_EQ(Texts(), (std::vector<std::string>{"start", "1. 11-15"}));
}

TEST_F(MoveListTest, ItFollowsMovesUndoRedoNewAndSetup) {
    Play({"11-15", "23-19", "8-11"});
    EXPECT_EQ(Texts(), (std::vector<std::string>{"start", "1. 11-15", "23-19", "2. 8-11"}));
    EXPECT_EQ(Panel().Marked(), 3);
    // Page Up and Down are Undo and Redo: the moves stay, the mark goes with the position.
    Key(Widget(), Qt::Key_PageUp);
    Key(Widget(), Qt::Key_PageUp);
    EXPECT_EQ(Texts().size(), 4u);
    EXPECT_EQ(Panel().Marked(), 1);
    EXPECT_TRUE(List()->item(1)->isSelected());
    Key(Widget(), Qt::Key_PageDown);
    EXPECT_EQ(Panel().Marked(), 2);
    Key(Widget(), Qt::Key_Home);
    EXPECT_EQ(Panel().Marked(), 0);
    Key(Widget(), Qt::Key_End);
    EXPECT_EQ(Panel().Marked(), 3);
    // Another move after an undo drops the moves that followed.
    Key(Widget(), Qt::Key_PageUp);
    Key(Widget(), Qt::Key_PageUp);
    Play({"22-18"});
    EXPECT_EQ(Texts(), (std::vector<std::string>{"start", "1. 11-15", "22-18"}));
    EXPECT_EQ(Panel().Marked(), 2);

    platform_testing::AnswerMessageBoxes([](const platform_testing::TShownBox&) { return IDNO; });
    ASSERT_TRUE(Frame().Dispatch(CM_BOARDSETUP));
    EXPECT_EQ(Texts(), std::vector<std::string>{"start"});
    ASSERT_TRUE(Frame().Dispatch(CM_BOARDWTURN));
    ASSERT_TRUE(Frame().Dispatch(CM_BOARDSETUP));
    Play({"18x11", "8x15"});
    EXPECT_EQ(Texts(), (std::vector<std::string>{"start", "1... 18x11", "2. 8x15"}));
    EXPECT_TRUE(Panel().Items()[1].wide);  // White's half alone on its line

    ASSERT_TRUE(Frame().Dispatch(CM_FILENEW));
    EXPECT_EQ(Texts(), std::vector<std::string>{"start"});
    EXPECT_EQ(Panel().Marked(), 0);
}

TEST_F(MoveListTest, AClickOnAMoveGoesToItsPositionAndKeepsTheGame) {
    Play({"11-15", "23-19", "8-11", "22-18", "15x22"});
    const auto moves = Moves(GameRecord);
    ASSERT_EQ(moves.size(), 5u);
    Window().Changed = false;
    GameStatus.PlayMode = NormalPlay;  // a jump never starts the computer

    Click(2);
    EXPECT_EQ(GameRecord.position, 2);
    EXPECT_EQ(Board(GameStatus.Board), After(2));
    EXPECT_EQ(GameStatus.Turn, BLACK);
    EXPECT_EQ(Moves(GameRecord), moves);
    EXPECT_FALSE(Window().Changed);
    EXPECT_FALSE(GameStatus.Thinking);
    EXPECT_EQ(Panel().Marked(), 2);
    EXPECT_EQ(StatusBar->GetText(), "position after 1... 23-19");
    // The squares on screen are the new position's.
    const std::vector<int> expected = After(2);
    for (int s = 10; s <= 44; s++) {
        if (!IsPlayableSquare(s)) continue;
        EXPECT_EQ(GameStatus.Board[s], expected[size_t(s)]) << s;
    }
    // Forward again, and to the start.
    Click(5);
    EXPECT_EQ(GameRecord.position, 5);
    EXPECT_EQ(Board(GameStatus.Board), After(5));
    Click(0);
    EXPECT_EQ(GameRecord.position, 0);
    EXPECT_EQ(StatusBar->GetText(), "position at the start");
    EXPECT_EQ(LastAnnouncement(), "position at the start; black to move");
    // The game goes on from where the click took it, as after an undo.
    Frame().UpdateCommands();
    EXPECT_TRUE(Frame().IsCommandEnabled(CM_MOVESREDO));
    EXPECT_FALSE(Frame().IsCommandEnabled(CM_MOVESUNDO));
}

TEST_F(MoveListTest, TheArrowsAndEnterInTheListGoToAMove) {
    Play({"11-15", "23-19", "8-11", "22-17"});
    // Tab takes the keyboard from the board to the list, at the current move.
    Frame().Widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame().Widget()));
    Widget()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(List()->hasFocus());
    EXPECT_EQ(Panel().Current(), 4);
    Key(List(), Qt::Key_Up);
    Key(List(), Qt::Key_Up);
    // Moving through the list changes nothing until a move is chosen.
    EXPECT_EQ(GameRecord.position, 4);
    EXPECT_EQ(Panel().Current(), 2);
    Key(List(), Qt::Key_Return);
    EXPECT_EQ(GameRecord.position, 2);
    EXPECT_EQ(Board(GameStatus.Board), After(2));
    EXPECT_EQ(LastAnnouncement(), "position after 1... 23-19; black to move");
    EXPECT_TRUE(List()->hasFocus());
    EXPECT_EQ(Panel().Current(), 2);
    Key(List(), Qt::Key_Left);
    Key(List(), Qt::Key_Space);
    EXPECT_EQ(GameRecord.position, 1);
    // The accelerators still work from the list.
    Key(List(), Qt::Key_PageDown);
    EXPECT_EQ(GameRecord.position, 2);
    EXPECT_EQ(Panel().Marked(), 2);
}

TEST_F(MoveListTest, AnOpenedPdnGameShowsItsCommentsAndMarks) {
    const std::string path = WritePdn("commented.pdn",
                                      "[Event \"Club\"]\n[Black \"A\"]\n[White \"B\"]\n"
                                      "{A quiet opening} 1. 11-15! 23-19 {White answers} "
                                      "2. 8-11 $2 22-17 *\n");
    Open(path);
    ASSERT_TRUE(platform_testing::ShownMessageBoxes().empty());
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{"start {A quiet opening}", "1. 11-15!",
                                        "1... 23-19 {White answers}", "2. 8-11?", "22-17"}));
    EXPECT_EQ(Panel().Marked(), 4);
    // A commented move takes its own line; the plain pair after it shares one.
    EXPECT_TRUE(Panel().Items()[2].wide);
    EXPECT_FALSE(Panel().Items()[3].wide);
    EXPECT_FALSE(Panel().Items()[4].wide);
    EXPECT_EQ(Panel().Items()[2].spoken, "1, white 23-19; comment: White answers");

    // A move of its own from move 2 on: the comments of the moves kept stay.
    Click(2);
    Play({"9-14"});
    EXPECT_EQ(Texts(), (std::vector<std::string>{"start {A quiet opening}", "1. 11-15!",
                                                 "1... 23-19 {White answers}", "2. 9-14"}));
    // A game file has none.
    ASSERT_TRUE(GameControl.SaveFile(dir.filePath("plain.qrl").toStdString()));
    Open(dir.filePath("plain.qrl").toStdString());
    EXPECT_EQ(Texts(), (std::vector<std::string>{"start", "1. 11-15", "23-19", "2. 9-14"}));
}

TEST_F(MoveListTest, AGameFromAnOpeningListsTheOpeningsMoves) {
    const std::vector<TPdnGame> openings =
        ReadPdnGames("[Event \"Three-move opening 1\"]\n1. 9-13 22-18 10-15 *\n");
    ASSERT_EQ(openings.size(), 1u);
    ASSERT_TRUE(GameControl.NewGameFrom(openings[0], "opening 1"));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"start", "1. 9-13", "22-18", "2. 10-15"}));
    EXPECT_EQ(Panel().Marked(), 3);
}

TEST_F(MoveListTest, AScreenReaderFindsAListOfMovesWithTheCurrentOneSelected) {
    Play({"11-15", "22-18", "15x22"});
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(List());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name).toStdString(), "Moves");
    ASSERT_EQ(list->childCount(), 4);
    const char* said[] = {"start of the game", "1, black 11-15", "1, white 22-18",
                          "2, black 15x22, captures 18"};
    for (int i = 0; i < 4; i++) {
        QAccessibleInterface* item = list->child(i);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->role(), QAccessible::ListItem);
        EXPECT_EQ(item->text(QAccessible::Name).toStdString(), said[i]);
        EXPECT_EQ(bool(item->state().selected), i == 3) << i;
    }
    Key(Widget(), Qt::Key_PageUp);
    EXPECT_TRUE(list->child(2)->state().selected);
    EXPECT_FALSE(list->child(3)->state().selected);
    // The panel is named too.
    QAccessibleInterface* dock = QAccessible::queryAccessibleInterface(Panel().Widget());
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->text(QAccessible::Name).toStdString(), "Moves");
}

}  // namespace
