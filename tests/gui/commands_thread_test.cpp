// The commands that hand the game to the thinking thread, with the real thread.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QTest>
#include <string>

#include "gui/command_ids.h"
#include "platform/gadgets.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/thinking_thread.h"

namespace {

class ThinkingCommandsTest : public QuorlTest {
  protected:
    void SetUp() override {
        QuorlTest::SetUp();
        EXPECT_TRUE(Frame().Dispatch(CM_OPTIONSLEVEL0));  // "Easy": each search ends at once
        GameStatus.SoundOn = false;
    }
    void TearDown() override {
        StopThinking();
        QuorlTest::TearDown();
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        Frame().Widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Frame().Widget()));
        QTest::keyClick(Frame().Widget(), key, modifiers);
    }
    // The human's move as the mouse entry records it.
    void PlayFirstMove() {
        GameStatus.SetPossibleStart();
        int move[MOVE_BUFFER_LENGTH];
        GameStatus.CopyMove(move, GameStatus.LegalMoves.Moves[0]);
        TMoveGenerator.MakeMove(move, GameStatus.Board);
        GameRecord.AddMove(move);
        GameStatus.Turn = Other(GameStatus.Turn);
        GameStatus.SetPossibleStart();
        Window().Changed = true;
    }
};

TEST_F(ThinkingCommandsTest, UndoLeavesTheComputerAloneAndComputerGoStartsIt) {
    PlayFirstMove();
    PlayFirstMove();
    Key(Qt::Key_PageUp);
    EXPECT_FALSE(ServeUntil([] { return GameStatus.Thinking.load(); }, 300));
    EXPECT_EQ(StatusBar->GetText(), "undo");
    EXPECT_EQ(GameStatus.Turn, WHITE);

    // The computer plays White from here; the move that could be redone goes.
    Key(Qt::Key_G, Qt::ControlModifier);
    ASSERT_TRUE(ComputerMoved());
    EXPECT_EQ(GameRecord.moveCount, 2);
    EXPECT_EQ(GameRecord.position, 2);
    EXPECT_EQ(GameStatus.Turn, BLACK);
    EXPECT_EQ(GameStatus.PlayMode, NormalPlay);
}

TEST_F(ThinkingCommandsTest, AutoPlayPlaysBothSidesUntilForceMoveAndEndsInNormalPlay) {
    // Started from setup mode: the game begins at the board on screen.
    EXPECT_TRUE(Frame().Dispatch(CM_BOARDSETUP));
    EXPECT_TRUE(Frame().Dispatch(CM_BOARDWTURN));
    Frame().UpdateCommands();
    EXPECT_TRUE(Frame().Dispatch(CM_MOVESAUTOPLAY));
    EXPECT_FALSE(GameStatus.SetupMode);
    ASSERT_TRUE(ServeUntil([] { return GameStatus.Thinking.load(); }));
    // While it thinks the game's commands are refused.
    EXPECT_FALSE(Frame().Dispatch(CM_FILENEW));
    EXPECT_FALSE(Frame().Dispatch(CM_MOVESUNDO));
    EXPECT_FALSE(Frame().Dispatch(CM_OPTIONSLEVEL3));
    EXPECT_TRUE(Frame().Dispatch(CM_OPTIONSSOUND));  // Sound stays available
    EXPECT_TRUE(Frame().Dispatch(CM_OPTIONSSOUND));
    // A few moves of both sides, then a stop.
    ASSERT_TRUE(ServeUntil([] { return StatusBar->GetText().rfind("Played", 0) == 0; }));
    ServeUntil([] { return false; }, 500);
    ASSERT_TRUE(StopThinking());
    EXPECT_EQ(GameStatus.PlayMode, NormalPlay);
    EXPECT_GE(GameRecord.moveCount, 1);
    EXPECT_EQ(GameRecord.initialSide, WHITE);
    EXPECT_TRUE(Window().Changed);
    // The record replays into the board on screen.
    int board[BOARD_SIZE];
    TPlayer side;
    GameRecord.GoTo(GameRecord.moveCount, board, &side);
    EXPECT_TRUE(std::equal(board, board + BOARD_SIZE, GameStatus.Board));
    EXPECT_EQ(side, GameStatus.Turn.load());
}

}  // namespace
