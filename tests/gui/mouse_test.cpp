// Moves entered with the mouse and setup editing, with real presses, moves and releases on
// the board window. Two-player mode, so that no computer answers.
#include <gtest/gtest.h>

#include <QImage>
#include <QMainWindow>
#include <QTest>
#include <QWidget>
#include <vector>

#include "gui/command_ids.h"
#include "gui/thinking.h"
#include "platform/backbuffer.h"
#include "platform/gadgets.h"
#include "platform/system.h"
#include "tests/gui/gui_fixture.h"
#include "tests/support/games.h"

namespace {

class MouseTest : public TwoPlayerQuorlTest {
  protected:
    void Press(int s) { QTest::mousePress(Widget(), Qt::LeftButton, {}, Center(s)); }
    void Drag(int from, int to) {
        Press(from);
        QTest::mouseMove(Widget(), Center(to));
        QTest::mouseRelease(Widget(), Qt::LeftButton, {}, Center(to));
    }
    void Hover(int s) { QTest::mouseMove(Widget(), Center(s)); }
    // The square on screen as the drawing object draws that code there.
    bool Shows(int s, int code) {
        TMemoryDC expected(Window().ClientSize.cx, Window().ClientSize.cy);
        Driver.EraseSquare(expected, s);
        Driver.DrawPiece(s, expected, code);
        const QImage want = expected.Snapshot();
        const QImage have = Window().BackBuffer()->Snapshot();
        for (int y = Driver.SquareY[s]; y < Driver.SquareY[s] + Driver.SquareSize; y++)
            for (int x = Driver.SquareX[s]; x < Driver.SquareX[s] + Driver.SquareSize; x++)
                if (want.pixel(x, y) != have.pixel(x, y)) return false;
        return true;
    }
    std::vector<std::vector<int>> Recorded() { return Moves(GameRecord); }
};

TEST_F(MouseTest, ADragPlaysTheMoveRecordsItAndHandsOverTheTurn) {
    // The man on 33 has two moves, so it is dragged.
    Press(33);
    EXPECT_EQ(GameStatus.MouseCursor, IDC_WHITEMAN);
    EXPECT_EQ(Window().GetCursorId(), IDC_BLACKMAN);
    EXPECT_EQ(GetCapture(), &Window());
    EXPECT_TRUE(Shows(33, EMPTY));  // lifted off its square
    QTest::mouseMove(Widget(), Center(29));
    EXPECT_EQ(Window().GetCursorId(), IDC_BLACKMAN);  // the drag cursor stays
    QTest::mouseRelease(Widget(), Qt::LeftButton, {}, Center(29));

    EXPECT_EQ(GameStatus.Board[33], EMPTY);
    EXPECT_EQ(GameStatus.Board[29], BMAN);
    EXPECT_TRUE(Shows(33, EMPTY));
    EXPECT_TRUE(Shows(29, BMAN));
    EXPECT_EQ(Recorded(), (std::vector<std::vector<int>>{{33, 29}}));
    EXPECT_EQ(GameStatus.Turn, WHITE);
    EXPECT_TRUE(Window().Changed);
    EXPECT_EQ(GameStatus.MouseCursor, 0);
    EXPECT_EQ(Window().GetCursorId(), IDC_ARROW);
    EXPECT_EQ(GetCapture(), nullptr);
    ServeUntil([] { return StatusBar->GetText() == "you played 11-15"; }, 200);
    EXPECT_EQ(StatusBar->GetText(), "you played 11-15");
    // Two players: White's men can be picked up at once.
    EXPECT_EQ(GameStatus.Board[GameStatus.PossibleStart[0]], WMAN);
    EXPECT_FALSE(GameStatus.Thinking);
    EXPECT_TRUE(platform_testing::Beeps().empty());
}

TEST_F(MouseTest, APieceWithOneMoveGoesAtThePress) {
    Press(32);
    EXPECT_EQ(Recorded(), (std::vector<std::vector<int>>{{32, 28}}));
    EXPECT_EQ(GameStatus.MouseCursor, 0);
    EXPECT_EQ(Window().GetCursorId(), IDC_ARROW);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(Shows(28, BMAN));
    // The release that follows does nothing more.
    QTest::mouseRelease(Widget(), Qt::LeftButton, {}, Center(32));
    EXPECT_EQ(GameRecord.moveCount, 1);
    EXPECT_TRUE(platform_testing::Beeps().empty());
}

TEST_F(MouseTest, DroppingOnItsOwnSquareIsSilentAndAClickOnADestinationThenDoesNothing) {
    Drag(33, 33);
    EXPECT_EQ(GameRecord.moveCount, 0);
    EXPECT_TRUE(Shows(33, BMAN));
    EXPECT_TRUE(platform_testing::Beeps().empty());
    EXPECT_EQ(GameStatus.MouseCursor, 0);
    Press(29);
    QTest::mouseRelease(Widget(), Qt::LeftButton, {}, Center(29));
    EXPECT_EQ(GameRecord.moveCount, 0);
    EXPECT_TRUE(platform_testing::Beeps().empty());
}

TEST_F(MouseTest, AnInvalidDropPutsThePieceBackAndBeepsOnlyWithSound) {
    // 33x25x17 or 33x23: the intermediate landing square 25 ends no move.
    const TestBoard board{{33, BMAN}, {28, WMAN}, {29, WMAN}, {21, WMAN}, {11, WMAN}};
    for (bool sound : {true, false}) {
        SCOPED_TRACE(sound);
        platform_testing::ClearRecords();
        GameStatus.SoundOn = sound;
        Show(board, BLACK);
        Drag(33, 25);
        EXPECT_EQ(GameRecord.moveCount, 0);
        EXPECT_EQ(Board(GameStatus.Board), board.snapshot());
        EXPECT_TRUE(Shows(33, BMAN));
        EXPECT_TRUE(Shows(25, EMPTY));
        EXPECT_EQ(platform_testing::Beeps(),
                  sound ? std::vector<unsigned>{MB_ICONHAND} : std::vector<unsigned>{});
        EXPECT_EQ(GameStatus.Turn, BLACK);
    }
    // The whole jump is played by its last square, its captures shown gone.
    Drag(33, 17);
    EXPECT_EQ(Recorded(), (std::vector<std::vector<int>>{{33, 29, 25, 21, 17}}));
    for (int s : {33, 29, 25, 21}) EXPECT_TRUE(Shows(s, EMPTY)) << s;
    EXPECT_TRUE(Shows(17, BMAN));
}

TEST_F(MouseTest, WithACaptureOnTheBoardOnlyCapturingPiecesMoveAndShowTheHand) {
    // 34 can take 30; 32 could only step.
    Show(TestBoard{{32, BMAN}, {34, BMAN}, {30, WMAN}, {11, WMAN}}, BLACK);
    EXPECT_EQ(std::vector<int>(GameStatus.PossibleStart, GameStatus.PossibleStart + 2),
              (std::vector<int>{34, 0}));
    Hover(32);
    EXPECT_EQ(GameStatus.MouseCursor, 0);
    EXPECT_EQ(Window().GetCursorId(), IDC_ARROW);
    Hover(34);
    EXPECT_EQ(GameStatus.MouseCursor, IDC_HAND);
    EXPECT_EQ(Window().GetCursorId(), IDC_HAND);
    Hover(30);
    EXPECT_EQ(GameStatus.MouseCursor, 0);
    EXPECT_EQ(Window().GetCursorId(), IDC_ARROW);

    Press(32);
    EXPECT_EQ(GameStatus.MouseCursor, 0);
    EXPECT_TRUE(Shows(32, BMAN));
    QTest::mouseRelease(Widget(), Qt::LeftButton, {}, Center(28));
    EXPECT_EQ(GameRecord.moveCount, 0);
    EXPECT_TRUE(platform_testing::Beeps().empty());
    // Its only move, the capture, goes at the press.
    Press(34);
    EXPECT_EQ(Recorded(), (std::vector<std::vector<int>>{{34, 30, 26}}));
}

TEST_F(MouseTest, TwoCapturesOfOnePieceAreToldApartByTheDropSquare) {
    const TestBoard board{{33, BMAN}, {28, WMAN}, {29, WMAN}, {11, WMAN}};
    Show(board, BLACK);
    Drag(33, 25);
    EXPECT_EQ(Recorded(), (std::vector<std::vector<int>>{{33, 29, 25}}));
    EXPECT_EQ(GameStatus.Board[28], WMAN);
    Show(board, BLACK);
    Drag(33, 23);
    EXPECT_EQ(Recorded(), (std::vector<std::vector<int>>{{33, 28, 23}}));
    EXPECT_EQ(GameStatus.Board[29], WMAN);
}

TEST_F(MouseTest, AManIsShownCrownedOnTheSquareWhereItArrives) {
    struct Case {
        const char* what;
        TestBoard board;
        TPlayer turn;
        int from, to;
        int crowned;
    };
    const Case cases[] = {
        {"black step", {{14, BMAN}, {40, WMAN}}, BLACK, 14, 10, BKING},
        {"black capture", {{19, BMAN}, {15, WMAN}, {40, WMAN}}, BLACK, 19, 11, BKING},
        {"white step", {{37, WMAN}, {14, BMAN}}, WHITE, 37, 41, WKING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Show(c.board, c.turn);
        Drag(c.from, c.to);
        ASSERT_EQ(GameRecord.moveCount, 1);
        EXPECT_EQ(GameStatus.Board[c.to], c.crowned);
        // Nothing painted since: this is what the animation drew.
        EXPECT_TRUE(Shows(c.to, c.crowned));
        EXPECT_TRUE(Shows(c.from, EMPTY));
    }
}

TEST_F(MouseTest, TheDragCursorShowsThePieceAndItsSide) {
    struct Case {
        int piece;
        TPlayer turn;
        int cursor;
    };
    const Case cases[] = {{BMAN, BLACK, IDC_BLACKMAN},
                          {BKING, BLACK, IDC_BLACKKING},
                          {WMAN, WHITE, IDC_WHITEMAN},
                          {WKING, WHITE, IDC_WHITEKING}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cursor);
        Show(TestBoard{{29, c.piece}, {11, BMAN}, {42, WMAN}}, c.turn);
        Press(29);  // two moves at least
        EXPECT_EQ(Window().GetCursorId(), c.cursor);
        QTest::mouseRelease(Widget(), Qt::LeftButton, {}, Center(29));
        EXPECT_EQ(Window().GetCursorId(), IDC_ARROW);
    }
}

TEST_F(MouseTest, TheMouseIsIgnoredWhileTheComputerThinks) {
    GameStatus.Thinking = true;
    Hover(33);
    Press(32);
    Drag(33, 29);
    GameStatus.Thinking = false;
    EXPECT_EQ(GameRecord.moveCount, 0);
    EXPECT_EQ(GameStatus.MouseCursor, 0);
    EXPECT_TRUE(Shows(32, BMAN));
    EXPECT_TRUE(Shows(33, BMAN));
}

TEST_F(MouseTest, ACommandDuringADragEndsItWithoutAStaleMove) {
    // Setup position by its key while a piece is lifted: the mouse is let go, the piece shown.
    Press(33);
    ASSERT_EQ(GetCapture(), &Window());
    ASSERT_TRUE(Frame().Dispatch(CM_BOARDSETUP));
    QTest::mouseRelease(Widget(), Qt::LeftButton, {}, Center(29));
    EXPECT_EQ(GetCapture(), nullptr);
    Widget()->repaint();
    EXPECT_TRUE(Shows(33, BMAN));
    EXPECT_EQ(GameStatus.Board[29], EMPTY);
    ASSERT_TRUE(Frame().Dispatch(CM_BOARDSETUP));

    // New while White's man is lifted: the release must not play White's move for Black.
    Press(32);  // 32-28, its only move
    ASSERT_EQ(GameStatus.Turn, WHITE);
    Press(21);  // 21-25 or 21-26: a drag
    ASSERT_EQ(GameStatus.MouseCursor, IDC_WHITEMAN);
    platform_testing::AnswerMessageBoxes([](const platform_testing::TShownBox&) { return IDNO; });
    ASSERT_TRUE(Frame().Dispatch(CM_FILENEW));
    ASSERT_EQ(GameStatus.Turn, BLACK);
    QTest::mouseRelease(Widget(), Qt::LeftButton, {}, Center(26));
    EXPECT_EQ(GameRecord.moveCount, 0);
    EXPECT_EQ(GameStatus.Board[26], EMPTY);
    EXPECT_EQ(GameStatus.Board[21], WMAN);
    EXPECT_EQ(GetCapture(), nullptr);
}

// Setup mode: the buttons edit the square under the point.

class SetupTest : public MouseTest {
  protected:
    void SetUp() override {
        MouseTest::SetUp();
        ASSERT_TRUE(Frame().Dispatch(CM_BOARDSETUP));
        ASSERT_TRUE(GameStatus.SetupMode);
    }
    void Click(int s, Qt::MouseButton button) {
        QTest::mouseClick(Widget(), button, {}, Center(s));
    }
};

TEST_F(SetupTest, EveryTableOfTheButtonsGivesItsCode) {
    struct Case {
        int square;
        int before;      // code on the square
        int setupPiece;  // last placed
        Qt::MouseButton button;
        int after;
    };
    const Qt::MouseButton L = Qt::LeftButton, R = Qt::RightButton;
    const Case cases[] = {
        // Left on a piece: it cycles.
        {29, BMAN, BMAN, L, BKING},
        {29, BKING, BMAN, L, WMAN},
        {42, BKING, BMAN, L, WKING},
        {29, WMAN, BMAN, L, WKING},
        {29, WKING, BMAN, L, EMPTY},
        // Left on an empty square: a man of the last placed colour.
        {29, EMPTY, WMAN, L, WMAN},
        {29, EMPTY, WKING, L, WMAN},
        {42, EMPTY, WMAN, L, WKING},
        {29, EMPTY, BMAN, L, BMAN},
        {29, EMPTY, BKING, L, BMAN},
        {29, EMPTY, EMPTY, L, BMAN},
        {11, EMPTY, BMAN, L, BKING},
        // Right on a piece: the colour changes.
        {29, WKING, BMAN, R, BKING},
        {29, BKING, BMAN, R, WKING},
        {29, WMAN, BMAN, R, BMAN},
        {11, WMAN, BMAN, R, WKING},
        {29, BMAN, BMAN, R, WMAN},
        {42, BMAN, BMAN, R, BKING},
        // Right on an empty square.
        {29, EMPTY, WMAN, R, WMAN},
        {42, EMPTY, WKING, R, BMAN},
        {29, EMPTY, BMAN, R, BMAN},
        {11, EMPTY, EMPTY, R, WMAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.square << " " << c.before << " " << c.setupPiece
                                        << (c.button == L ? " left" : " right"));
        GameStatus.Board[c.square] = c.before;
        GameStatus.SetupPiece = c.setupPiece;
        Window().Invalidate(true);
        Widget()->repaint();
        Click(c.square, c.button);
        EXPECT_EQ(GameStatus.Board[c.square], c.after);
        EXPECT_EQ(GameStatus.SetupPiece, c.after);
        EXPECT_TRUE(Shows(c.square, c.after));
        // Every edit is where the record now starts.
        EXPECT_EQ(Board(GameRecord.initialBoard), Board(GameStatus.Board));
        EXPECT_EQ(GameRecord.moveCount, 0);
    }
}

TEST_F(SetupTest, LeftClicksCycleAManThroughBothColoursAndEmptyTheSquare) {
    // Empty at first: a black man, SetupPiece starts as BMAN; the last placed is nothing.
    const int expected[] = {BMAN, BKING, WMAN, WKING, EMPTY, BMAN};
    for (int i = 0; i < 6; i++) {
        Click(29, Qt::LeftButton);
        EXPECT_EQ(GameStatus.Board[29], expected[i]) << i;
    }
    EXPECT_EQ(GameStatus.Turn, GameRecord.initialSide);
    // Undo has nothing to take back; the mouse moves do not pick up anything.
    Frame().UpdateCommands();
    EXPECT_FALSE(Frame().IsCommandEnabled(CM_MOVESUNDO));
    Hover(29);
    EXPECT_EQ(GameStatus.MouseCursor, 0);
}

TEST_F(SetupTest, TheSecondClickOfADoubleClickIsAClickOfItsOwn) {
    // A fast pair arrives as a press and a double click.
    Click(29, Qt::LeftButton);
    QTest::mouseDClick(Widget(), Qt::LeftButton, {}, Center(29));
    EXPECT_EQ(GameStatus.Board[29], BKING);  // a black man, then crowned
    Click(30, Qt::RightButton);
    QTest::mouseDClick(Widget(), Qt::RightButton, {}, Center(30));
    EXPECT_EQ(GameStatus.Board[30], WMAN);  // a black man, then white
}

TEST_F(SetupTest, TheRightButtonDoesNothingOutsideSetupMode) {
    ASSERT_TRUE(Frame().Dispatch(CM_BOARDSETUP));
    ASSERT_FALSE(GameStatus.SetupMode);
    const std::vector<int> before = Board(GameStatus.Board);
    Click(33, Qt::RightButton);
    Click(29, Qt::RightButton);
    EXPECT_EQ(Board(GameStatus.Board), before);
}

}  // namespace
