// The end of a game in the window: draws and resignations shown in the status bar and said on
// the accessibility bus, Resign and Offer draw in the View popup, and announcements said once.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QFocusEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <optional>
#include <string>
#include <vector>

#include "core/notation.h"
#include "gui/accessibility.h"
#include "gui/command_ids.h"
#include "gui/game_control.h"
#include "platform/gadgets.h"
#include "tests/gui/accessible_events.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/keyboard_support.h"

namespace {

// The tests write squares with the numbers of the notation, while the board array and the window's
// squares use internal ones.
int Sq(int publicNumber) {
    return InternalSquare(publicNumber);
}

// The event types in the order they came. The fixture takes this vector and Record as template
// arguments, so both have to live at namespace scope and cannot be members of the test.
std::vector<QAccessible::Event> told;
void Record(QAccessibleEvent* event) {
    told.push_back(event->type());
}

class EndingTest : public AccessibleEventsTest<Record, told> {
  protected:
    std::string Status() { return StatusBar->GetText(); }
    // Asks through the accessibility interface, as a screen reader would, so the test sees what is
    // really offered and not the window's own variable.
    std::string Description() {
        return QAccessible::queryAccessibleInterface(Widget())
            ->text(QAccessible::Description)
            .toStdString();
    }
    // The View popup's item of the command.
    QAction* ViewItem(unsigned id) {
        // Popups and items carry their ids in data(), so the search does not depend on the wording
        // or order of the menu. An item in a nested submenu would not be found, and the result is
        // then null.
        for (QAction* popup : Frame().Widget()->menuBar()->actions()) {
            if (popup->data().toInt() != IDM_VIEW || popup->menu() == nullptr) continue;
            for (QAction* item : popup->menu()->actions())
                if (item->data().toInt() == int(id)) return item;
        }
        return nullptr;
    }
};

TEST_F(EndingTest, ResignAndOfferDrawStandInTheViewPopupWithoutKeys) {
    QAction* resign = ViewItem(CM_GAMERESIGN);
    QAction* offer = ViewItem(CM_GAMEOFFERDRAW);
    ASSERT_NE(resign, nullptr);
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(resign->text().toStdString(), "&Resign");
    EXPECT_EQ(offer->text().toStdString(), "Offer dra&w");
    for (const TAccelerator& a : Frame().GetAccelerators()) {
        EXPECT_NE(a.command, int(CM_GAMERESIGN));
        EXPECT_NE(a.command, int(CM_GAMEOFFERDRAW));
    }
}

TEST_F(EndingTest, ARepetitionTypedInTwoPlayerModeIsShownSaidAndEndsTheGame) {
    // Two kings step out and back. The position before the first move comes back after move 4
    // (25-29) and again after move 8, its third appearance, so the first seven moves must pass as
    // ordinary ones and the eighth must end the game.
    Show(TestBoard{{Sq(29), WKING}, {Sq(4), BKING}}, BLACK);
    for (const char* m : {"4-8", "29-25", "8-4", "25-29", "4-8", "29-25", "8-4"}) {
        TypeMove(Widget(), m);
        // rfind with position 0 looks at the start of the text only, so this is a "begins with"
        // test.
        ASSERT_EQ(Status().rfind("you played", 0), 0u) << m << ": " << Status();
    }
    EXPECT_TRUE(Frame().IsCommandEnabled(CM_GAMEOFFERDRAW));
    TypeMove(Widget(), "25-29");
    EXPECT_EQ(Status(), "drawn: repetition");
    EXPECT_EQ(LastAnnouncement(), "drawn: repetition");
    EXPECT_EQ(Description(), "drawn: repetition");
    // Nothing more is played, by the keys or the mouse, and the keys say why.
    TypeMove(Widget(), "4-8");
    EXPECT_EQ(GameRecord.moveCount, 8);
    EXPECT_EQ(Status(), "not played, the game is over: 4-8");
    // The same king by cursor and Return: the refusal is said aloud, and KeyLifted stays 0 because
    // no piece was picked up.
    WalkTo(Widget(), Window(), Sq(4));
    Key(Widget(), Qt::Key_Return);
    EXPECT_EQ(LastAnnouncement(), "the game is over, drawn: repetition");
    EXPECT_EQ(Window().KeyLifted, 0);
    QTest::mouseClick(Widget(), Qt::LeftButton, {}, Center(Sq(4)));
    EXPECT_EQ(GameRecord.moveCount, 8);
    EXPECT_FALSE(Frame().IsCommandEnabled(CM_GAMERESIGN));
    EXPECT_FALSE(Frame().IsCommandEnabled(CM_GAMEOFFERDRAW));
    // Undo is still there, and the game goes on from the position before.
    Key(Widget(), Qt::Key_PageUp);
    // Undo took back 25-29, so White is to move again from 25. The new move takes the place of the
    // undone one, which is why the count is 8 again and not 9.
    TypeMove(Widget(), "25-22");
    EXPECT_EQ(GameRecord.moveCount, 8);
    EXPECT_EQ(Status(), "you played 25-22");
}

TEST_F(EndingTest, TheSideToMoveResignsFromTheMenu) {
    TypeMove(Widget(), "11-15");
    ASSERT_TRUE(Frame().IsCommandEnabled(CM_GAMERESIGN));
    ASSERT_TRUE(Frame().Dispatch(CM_GAMERESIGN));
    // Black has just played 11-15, so the side to move, and therefore the side that resigns, is
    // White. The status bar's text has capitals where the announcement has small letters.
    EXPECT_EQ(Status(), "Black wins: White resigns");
    EXPECT_EQ(LastAnnouncement(), "black wins: white resigns");
    EXPECT_EQ(GameControl.Ending(), TEnding::WhiteResigned);
    EXPECT_FALSE(Frame().IsCommandEnabled(CM_GAMERESIGN));
    EXPECT_TRUE(Window().Changed);
}

TEST_F(EndingTest, ADrawOfferedInTwoPlayerModeIsPutToTheOtherPlayer) {
    std::vector<platform_testing::TShownBox> asked;
    // The lambda holds this by reference, so setting it to IDYES further down changes the reply to
    // the second offer without installing a new handler.
    int answer = IDNO;
    platform_testing::AnswerMessageBoxes([&](const platform_testing::TShownBox& box) {
        asked.push_back(box);
        return answer;
    });
    TypeMove(Widget(), "11-15");
    ASSERT_TRUE(Frame().Dispatch(CM_GAMEOFFERDRAW));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, "Offer draw");
    EXPECT_EQ(asked[0].text, "White offers a draw. Does Black accept it?");
    EXPECT_EQ(Status(), "draw declined");
    EXPECT_EQ(LastAnnouncement(), "draw declined");
    EXPECT_EQ(GameControl.Ending(), TEnding::None);

    answer = IDYES;
    // White's move hands the turn to Black, so the second question must name the two sides the
    // other way round.
    TypeMove(Widget(), "22-18");
    ASSERT_TRUE(Frame().Dispatch(CM_GAMEOFFERDRAW));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].text, "Black offers a draw. Does White accept it?");
    EXPECT_EQ(Status(), "drawn: agreed");
    EXPECT_EQ(LastAnnouncement(), "drawn: agreed");
}

TEST_F(EndingTest, InNormalPlayTheComputerDeclinesAPositionItHasNotSearched) {
    // No search has run in this test, so there is no score on which the computer could accept.
    GameStatus.PlayMode = NormalPlay;
    ASSERT_TRUE(Frame().Dispatch(CM_GAMEOFFERDRAW));
    EXPECT_EQ(Status(), "draw declined");
    EXPECT_EQ(GameControl.Ending(), TEnding::None);
}

TEST_F(EndingTest, AnAnnouncementIsNotSaidAgainWhenTheBoardGetsTheFocusBack) {
    TypeMove(Widget(), "11-15");
    ASSERT_EQ(Description(), "you played 11-15");
    // A dialog or a menu takes the keyboard and gives it back.
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    // sendEvent delivers at once, so both focus changes are handled before the description is
    // read.
    QApplication::sendEvent(Widget(), &out);
    QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(Widget(), &in);
    EXPECT_EQ(Description(), "");
    QAccessibleInterface* note = QAccessible::queryAccessibleInterface(Widget())->child(64);
    ASSERT_NE(note, nullptr);
    // The child that carries the announcement goes invisible together with the emptied
    // description, and must come back with the next move.
    EXPECT_TRUE(note->state().invisible);
    // What was said stays known, and the next announcement is the description again.
    EXPECT_EQ(LastAnnouncement(), "you played 11-15");
    TypeMove(Widget(), "22-18");
    EXPECT_EQ(Description(), "you played 22-18");
    EXPECT_FALSE(note->state().invisible);
}

TEST_F(EndingTest, AGameOpenedIsAnnouncedOnce) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("two.qrl").toStdString();
    TypeMove(Widget(), "11-15");
    TypeMove(Widget(), "22-18");
    ASSERT_TRUE(GameControl.SaveFile(path));
    platform_testing::AnswerFileDialogs(
        [path](const platform_testing::TFileDialogShown&) { return std::optional(path); });
    // Typing the two moves has already produced events; they are dropped so that the count below
    // covers the opening alone.
    told.clear();
    ASSERT_TRUE(Frame().Dispatch(CM_FILEOPEN));
    EXPECT_EQ(LastAnnouncement(), "game loaded ~ 2 moves; last move: white 22-18; black to move");
    // Loading changes the board, the record and the status text, yet a listener must hear of one
    // new description and not of several.
    EXPECT_EQ(std::count(told.begin(), told.end(), QAccessible::DescriptionChanged), 1);
}

}  // namespace
