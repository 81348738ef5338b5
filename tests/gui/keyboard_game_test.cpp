// Against the computer with the keyboard alone: a whole game at Easy, and the keys refused
// while it thinks, as the mouse is.
#include <gtest/gtest.h>

#include <string>

#include "core/notation.h"
#include "engine/searcher.h"
#include "gui/accessibility.h"
#include "gui/command_ids.h"
#include "gui/thinking.h"
#include "platform/application.h"
#include "platform/gadgets.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/keyboard_support.h"
#include "tests/gui/thinking_thread.h"
#include "tests/support/games.h"

namespace {

class KeyboardGameTest : public ThreadQuorlTest {
  protected:
    KeyboardGameTest() : ThreadQuorlTest(0) {}
    std::string Text() { return StatusBar->GetText(); }
    bool Over() { return Text() == "White wins" || Text() == "Black wins"; }
};

TEST_F(KeyboardGameTest, AWholeGameAtEasyIsPlayedWithKeysAlone) {
    // Options, Level, Easy by the menu's keys would need a menu; the level is no key's job.
    ASSERT_TRUE(Frame().Dispatch(CM_OPTIONSLEVEL0));
    int moves = 0;
    while (!Over()) {
        ASSERT_LT(moves, 200) << "the game does not end";
        ASSERT_EQ(GameStatus.Turn, BLACK);
        TMoveList list;
        TMoveGenerator.MakeMoveList(GameStatus.Board, BLACK, &list);
        ASSERT_GT(list.NumMoves, 0);
        const int before = GameRecord.moveCount;
        // By turns with the cursor and typed, the last legal move (not the mouse tests' first).
        const int* move = list.Moves[list.NumMoves - 1];
        if (moves % 2 == 0)
            CursorMove(Widget(), Window(), move);
        else
            TypeMove(Widget(), FullMoveText(move));
        ASSERT_EQ(GameRecord.moveCount, before + 1) << FullMoveText(move);
        ASSERT_TRUE(Idle());
        if (!Over()) {
            EXPECT_EQ(GameRecord.moveCount, before + 2);
            // The computer's move was announced by its side.
            EXPECT_EQ(LastAnnouncement().rfind("white played ", 0), 0u) << LastAnnouncement();
        }
        moves++;
    }
    EXPECT_EQ(LastAnnouncement(), Text() == "White wins" ? "white wins" : "black wins");
    int board[BOARD_SIZE];
    TPlayer side;
    GameRecord.GoTo(GameRecord.moveCount, board, &side);
    EXPECT_EQ(Board(board), Board(GameStatus.Board));
}

TEST_F(KeyboardGameTest, WhileTheComputerThinksTheCursorMovesButNothingIsLiftedOrPlayed) {
    // Infinite: it thinks until Force Move.
    ASSERT_TRUE(Frame().Dispatch(CM_OPTIONSLEVEL7));
    TypeMove(Widget(), "11-15");
    ASSERT_TRUE(GameStatus.Thinking);
    const std::vector<int> board = Board(GameStatus.Board);
    Key(Widget(), Qt::Key_Up);  // shows the cursor
    const int cursor = Window().KeyCursor;
    Key(Widget(), Qt::Key_Left);
    EXPECT_NE(Window().KeyCursor, cursor);
    Key(Widget(), Qt::Key_Down);
    // A white piece would be White's to lift, and it is the computer's.
    WalkTo(Widget(), Window(), InternalSquare(22));
    Key(Widget(), Qt::Key_Return);
    EXPECT_EQ(Window().KeyLifted, 0);
    EXPECT_EQ(LastAnnouncement(), "the computer is thinking");
    TypeMove(Widget(), "22-18");
    EXPECT_EQ(Text().rfind("not played, the computer is thinking: 22-18", 0), 0u) << Text();
    EXPECT_EQ(Board(GameStatus.Board), board);
    EXPECT_EQ(GameRecord.moveCount, 1);
    // Reading still works.
    Key(Widget(), Qt::Key_T);
    EXPECT_EQ(LastAnnouncement(), "last move: black 11-15; white to move");
    ASSERT_TRUE(ServeUntil([] { return GameStatus.MoveReady.load(); }));
    ASSERT_TRUE(Frame().Dispatch(CM_ACTIONFORCEMOVE));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(GameRecord.moveCount, 2);
}

}  // namespace
