// The Options popup's "Strong engine": which engine plays the computer's moves, through the
// search entry point, with the real thinking thread.
#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <string>
#include <vector>

#include "core/fen.h"
#include "core/movegen.h"
#include "core/movetext.h"
#include "gui/command_ids.h"
#include "platform/gadgets.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/thinking_thread.h"

namespace {

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

class StrongEngineTest : public QuorlTest {
  protected:
    void SetUp() override {
        QuorlTest::SetUp();
        GameStatus.SoundOn = false;
        AnimationPausePercent = 0;
    }
    void TearDown() override {
        StopThinking();
        AnimationPausePercent = 100;
        QuorlTest::TearDown();
    }

    QMenu* OptionsPopup() {
        for (QAction* popup : Frame().Widget()->menuBar()->actions())
            if (popup->text() == "&Options") return popup->menu();
        return nullptr;
    }
    QAction* Item() {
        QMenu* options = OptionsPopup();
        if (options == nullptr || options->actions().isEmpty()) return nullptr;
        return options->actions().back();
    }
    // As a click on the item does it, once the menu has been opened.
    void Click() {
        Frame().UpdateCommands();
        QAction* item = Item();
        ASSERT_NE(item, nullptr);
        item->trigger();
    }
    void ComputerGo() {
        Frame().Widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Frame().Widget()));
        QTest::keyClick(Frame().Widget(), Qt::Key_G, Qt::ControlModifier);
    }
    // The position of the text with the moves played from it, on screen and in the record.
    void Play(const char* fen, const std::vector<const char*>& moves) {
        TPosition start;
        std::string why;
        ASSERT_TRUE(ParseFen(fen, start, why)) << why;
        CopyBoard(GameStatus.Board, start.Board);
        GameStatus.Turn = start.Turn;
        GameRecord.InitGame(GameStatus.Board, start.Turn);
        for (const char* text : moves) {
            TMoveList list;
            TMoveGenerator.MakeMoveList(GameStatus.Board, GameStatus.Turn, &list);
            int* found = nullptr;
            ASSERT_EQ(MatchMove(text, list, &found), TMoveMatch::Found) << text;
            int move[MOVE_BUFFER_LENGTH];
            CopyMove(move, found);
            TMoveGenerator.MakeMove(move, GameStatus.Board);
            GameRecord.AddMove(move);
            GameStatus.Turn = Other(GameStatus.Turn);
        }
        GameStatus.SetPossibleStart();
        Window().Invalidate(true);
    }
};

TEST_F(StrongEngineTest, TheLastItemOfOptionsChoosesTheEngineAndSaysWhich) {
    Frame().UpdateCommands();
    QAction* item = Item();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->data().toInt(), CM_OPTIONSSTRONGENGINE);
    EXPECT_EQ(item->text(), "S&trong engine");  // no shortcut: nothing to collide with
    EXPECT_TRUE(item->isCheckable());
    EXPECT_TRUE(item->isEnabled());
    // The levels' own engine to start with.
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(GameStatus.StrongEngine);

    for (const bool strong : {true, false, true}) {
        Click();
        EXPECT_EQ(GameStatus.StrongEngine, strong);
        EXPECT_EQ(StatusBar->GetText(), strong ? "strong engine" : "classic engine");
        Frame().UpdateCommands();
        EXPECT_EQ(Item()->isChecked(), strong);
    }
    // New keeps it, as it keeps the level and the sound.
    Frame().Dispatch(CM_FILENEW);
    EXPECT_TRUE(GameStatus.StrongEngine);
}

// Each engine's report tells which one played: the classic counts its evaluations.
TEST_F(StrongEngineTest, TheEngineChosenPlaysTheComputersMove) {
    EXPECT_TRUE(Frame().Dispatch(CM_OPTIONSLEVEL0));  // Easy: each search ends at once
    ComputerGo();
    ASSERT_TRUE(ComputerMoved());
    EXPECT_TRUE(Contains(StatusBar->GetText(), "Evals:")) << StatusBar->GetText();
    EXPECT_EQ(GameRecord.moveCount, 1);

    Click();
    ComputerGo();
    ASSERT_TRUE(ComputerMoved());
    const std::string played = StatusBar->GetText();
    EXPECT_TRUE(Contains(played, "Score=") && Contains(played, "Nodes:")) << played;
    EXPECT_FALSE(Contains(played, "Evals:")) << played;
    EXPECT_EQ(GameRecord.moveCount, 2);
    EXPECT_EQ(GameStatus.Turn, BLACK);
}

// While it thinks the item is disabled and not taken; Force Move ends the strong engine's search
// as the classic's.
TEST_F(StrongEngineTest, TheItemWaitsWhileTheComputerThinks) {
    Click();
    EXPECT_TRUE(Frame().Dispatch(CM_OPTIONSLEVEL7));  // Infinite: until Force Move
    ComputerGo();
    ASSERT_TRUE(ServeUntil([] { return GameStatus.Thinking && GameStatus.MoveReady; }));
    Frame().UpdateCommands();
    EXPECT_FALSE(Item()->isEnabled());
    Item()->trigger();
    EXPECT_FALSE(Frame().Dispatch(CM_OPTIONSSTRONGENGINE));
    EXPECT_TRUE(GameStatus.StrongEngine);

    ASSERT_TRUE(StopThinking());
    EXPECT_EQ(GameRecord.moveCount, 1);
    EXPECT_TRUE(Contains(StatusBar->GetText(), "Nodes:")) << StatusBar->GetText();
    Frame().UpdateCommands();
    EXPECT_TRUE(Item()->isEnabled());
}

// The strong engine sees the game's moves: here Black is lost, but the kings have been round a
// loop that 32-28 goes round again, and the search counts that as the draw it is.
TEST_F(StrongEngineTest, TheStrongEngineKnowsTheGamesRepetitions) {
    Click();
    EXPECT_TRUE(Frame().Dispatch(CM_OPTIONSLEVEL1));
    const std::vector<const char*> moves{"12-8",  "32-28", "6-1",   "28-32", "1-6",
                                         "32-28", "6-1",   "28-32", "1-6"};
    Play("W:W6,K11,12,K15,K23:BK31,K32", moves);
    ComputerGo();
    ASSERT_TRUE(ComputerMoved());
    const std::string played = StatusBar->GetText();
    EXPECT_EQ(played.rfind("Played 32-28  Score=0 ", 0), 0u) << played;
    EXPECT_EQ(GameRecord.moveCount, int(moves.size()) + 1);

    // The same position without the game before it is lost.
    Play("B:WK6,8,K11,K15,K23:BK31,K32", {});
    ComputerGo();
    ASSERT_TRUE(ComputerMoved());
    const std::string lost = StatusBar->GetText();
    EXPECT_TRUE(Contains(lost, "Score=-") || Contains(lost, "Score=lose in")) << lost;
}

}  // namespace
