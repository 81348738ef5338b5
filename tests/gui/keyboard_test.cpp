// Moves entered with the keyboard alone: the cursor, lifting and dropping, typed moves and
// setup edits, with real key events on the board window. Two-player mode, so that no
// computer answers.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <string>
#include <tuple>
#include <vector>

#include "core/notation.h"
#include "gui/accessibility.h"
#include "gui/command_ids.h"
#include "gui/thinking.h"
#include "platform/backbuffer.h"
#include "platform/gadgets.h"
#include "platform/system.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/keyboard_support.h"
#include "tests/support/games.h"

namespace {

// The cases use the public numbers printed in moves, while the board array, KeyCursor, KeyLifted
// and the record use internal squares, so every comparison with those goes through here. Public
// 32, at row 0 and column 1, is internal 10, and public 1 is internal 44: the two numberings run
// in opposite directions.
int Sq(int publicNumber) {
    return InternalSquare(publicNumber);
}

// Judges a key press by what it leaves behind: the moves in the record, the status bar's text and
// the pixels of the window's back buffer.
class KeyboardTest : public TwoPlayerQuorlTest {
  protected:
    // Each move is a list of internal squares, with the jumped squares between the landing
    // squares, so a step has two entries and a double jump five.
    std::vector<std::vector<int>> Recorded() { return Moves(GameRecord); }
    std::string Text() { return StatusBar->GetText(); }
    QColor Pixel(int x, int y) { return Window().BackBuffer()->Snapshot().pixel(x, y); }
    // The frame's colour at the square's edge.
    bool Framed(int s, TColor color) {
        // Samples the left edge at half the square's height, where a frame passes but a piece,
        // drawn further in, does not reach. A frame that no longer covered this first pixel column
        // would go unseen.
        const QColor c = Pixel(Driver.SquareX[s], Driver.SquareY[s] + Driver.SquareSize / 2);
        return c == QColor(color.Red(), color.Green(), color.Blue());
    }
};

// The other tests hand their key events straight to the board widget, so they would not notice if
// the focus were elsewhere. Here the focus itself is checked.
TEST_F(KeyboardTest, TheBoardHasTheKeyboardAtTheStart) {
    EXPECT_TRUE(Widget()->hasFocus());
    EXPECT_EQ(QApplication::focusWidget(), Widget());
}

TEST_F(KeyboardTest, NoKeyOfTheBoardIsAnAcceleratorOfTheCommands) {
    const int keys[] = {Qt::Key_Left,      Qt::Key_Right, Qt::Key_Up,    Qt::Key_Down,
                        Qt::Key_Return,    Qt::Key_Enter, Qt::Key_Space, Qt::Key_Escape,
                        Qt::Key_Backspace, Qt::Key_Minus, Qt::Key_X,     Qt::Key_P,
                        Qt::Key_T,         Qt::Key_M,     Qt::Key_0,     Qt::Key_9,
                        Qt::Key_H,         Qt::Key_G};
    // The accelerator's own Shift is deliberately not looked at, since Shift with an arrow or
    // Enter belongs to the board too. A command on Ctrl or Alt with one of these keys passes.
    for (const TAccelerator& a : Frame().GetAccelerators())
        for (int key : keys)
            // Only Shift is held with these keys.
            EXPECT_FALSE(a.key == key && !a.ctrl && !a.alt) << "command " << a.command;
}

// Up and Down change the row and switch within a column pair (0-1, 2-3, 4-5, 6-7); with Shift they
// take the other diagonal. From 11 at row 5, column 2, Up gives column 3, which is 15, and
// Shift+Up gives column 1, which is 16. At an edge the cursor stays where it is.
TEST_F(KeyboardTest, TheArrowsWalkThePlayableSquaresAsDrawnOnBothOrientations) {
    struct Case {
        bool inverted;
        int from;  // public numbers
        Qt::Key key;
        bool shift;
        int to;
    };
    // Normal board: 32 top left (row 0, column 1), 1 bottom right (row 7, column 6).
    const Case cases[] = {
        {false, 11, Qt::Key_Up, false, 15},
        {false, 15, Qt::Key_Up, false, 19},
        {false, 11, Qt::Key_Up, true, 16},
        {false, 11, Qt::Key_Left, false, 12},
        {false, 11, Qt::Key_Right, false, 10},
        {false, 12, Qt::Key_Left, false, 12},
        {false, 1, Qt::Key_Down, false, 1},
        {false, 32, Qt::Key_Up, false, 32},
        {false, 15, Qt::Key_Down, false, 11},
        {false, 15, Qt::Key_Down, true, 10},
        // Turned: the keys follow the screen, so Up goes towards the lower numbers.
        {true, 11, Qt::Key_Up, false, 7},
        {true, 11, Qt::Key_Left, false, 10},
        {true, 11, Qt::Key_Right, false, 12},
        {true, 7, Qt::Key_Down, false, 11},
        {true, 32, Qt::Key_Down, false, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.inverted << " " << c.from << " " << c.key);
        // The command toggles, and the orientation carries over from case to case, so it is sent
        // only on a change: once, before the first turned case.
        if (GameStatus.InvertBoard != c.inverted) {
            ASSERT_TRUE(Frame().Dispatch(CM_BOARDINVERTBOARD));
        }
        Window().KeyCursor = Sq(c.from);
        // An arrow pressed while the cursor is hidden would only show it, and the case would end
        // on its starting square.
        Window().KeyCursorShown = true;
        Key(Widget(), c.key, c.shift ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(PublicSquare(Window().KeyCursor), c.to);
    }
}

TEST_F(KeyboardTest, TheCursorIsAFrameThatLeavesThePieceShownAndMovesWithTheKeys) {
    // Brings the back buffer up to date, so that the picture taken next is the board without a
    // cursor.
    Widget()->repaint();
    const QImage before = Window().BackBuffer()->Snapshot();
    Key(Widget(), Qt::Key_Up);  // shows the cursor where it is
    ASSERT_TRUE(Window().KeyCursorShown);
    const int s = Window().KeyCursor;
    // Showing the cursor does not move it, so the frame must be on the square KeyCursor already
    // named.
    EXPECT_TRUE(Framed(s, Driver.CursorColor));
    // The piece's middle is as it was.
    const int x = Driver.SquareX[s] + Driver.SquareSize / 2,
              y = Driver.SquareY[s] + Driver.SquareSize / 3;
    // A third of the way down lies on the face of the piece, which is drawn above the square's
    // middle. A cursor that filled the square or repainted it empty would change this pixel.
    EXPECT_EQ(Window().BackBuffer()->Snapshot().pixel(x, y), before.pixel(x, y));
    Key(Widget(), Qt::Key_Left);
    // The old square has to be redrawn when the cursor leaves, or a trail of frames would stay
    // behind.
    EXPECT_FALSE(Framed(s, Driver.CursorColor));
    EXPECT_TRUE(Framed(Window().KeyCursor, Driver.CursorColor));
    // A full repaint keeps it.
    Window().Invalidate(true);
    Widget()->repaint();
    EXPECT_TRUE(Framed(Window().KeyCursor, Driver.CursorColor));
}

TEST_F(KeyboardTest, EnterLiftsAPieceAndASecondEnterDropsItAsTheMouseDoes) {
    WalkTo(Widget(), Window(), Sq(11));
    Key(Widget(), Qt::Key_Return);  // two moves: lifted
    // KeyLifted holds an internal square; 0 means that nothing is lifted, which is unambiguous
    // because playable squares start at 10.
    EXPECT_EQ(Window().KeyLifted, Sq(11));
    EXPECT_TRUE(Framed(Sq(11), Driver.LiftedColor));
    EXPECT_EQ(GameRecord.moveCount, 0);
    // Escape puts it back; Space lifts it again.
    Key(Widget(), Qt::Key_Escape);
    EXPECT_EQ(Window().KeyLifted, 0);
    Key(Widget(), Qt::Key_Space);
    EXPECT_EQ(Window().KeyLifted, Sq(11));
    // A square no move ends on keeps it lifted and says so.
    WalkTo(Widget(), Window(), Sq(18));
    // Two frames stand at once here: the lifted piece keeps its own colour while the cursor walks
    // on.
    EXPECT_TRUE(Framed(Sq(11), Driver.LiftedColor));
    EXPECT_TRUE(Framed(Sq(18), Driver.CursorColor));
    Key(Widget(), Qt::Key_Return);
    EXPECT_EQ(GameRecord.moveCount, 0);
    // Because the refused drop keeps the piece lifted, the walk to 15 below needs no second Enter
    // on 11.
    EXPECT_EQ(Window().KeyLifted, Sq(11));
    EXPECT_EQ(Text(), "no such move: 11-18");
    WalkTo(Widget(), Window(), Sq(15));
    Key(Widget(), Qt::Key_Return);
    EXPECT_EQ(Recorded(), (std::vector<std::vector<int>>{{Sq(11), Sq(15)}}));
    EXPECT_EQ(Window().KeyLifted, 0);
    EXPECT_EQ(Text(), "you played 11-15");
    EXPECT_EQ(GameStatus.Turn, WHITE);

    // A piece with one move plays it at once: White's 21 can only go to 17.
    WalkTo(Widget(), Window(), Sq(21));
    Key(Widget(), Qt::Key_Return);
    EXPECT_EQ(Recorded().size(), 2u);
    EXPECT_EQ(Recorded()[1], (std::vector<int>{Sq(21), Sq(17)}));
    // A piece that cannot move is not lifted.
    WalkTo(Widget(), Window(), Sq(1));
    Key(Widget(), Qt::Key_Return);
    // Two moves have been played, so it is Black's turn and 1 is Black's own man: it stays down
    // because its own men block it, not because of the turn.
    EXPECT_EQ(Window().KeyLifted, 0);
    EXPECT_EQ(Recorded().size(), 2u);
}

// A screen reader names the cursor's square from the start, before any key has shown the
// cursor: the first Enter or Space acts on that square as every later press does.
enum class Before { TwoMoves, OneMove, CannotMove, SetupMode };
// Indexed by the value of Before, so the order must match the enumerators. The names also end up
// in the test names, where only letters, digits and underscores are allowed.
const char* const kBeforeNames[] = {"TwoMovesLifts", "OneMovePlays", "CannotMoveSaysSo",
                                    "SetupModeEdits"};
// GoogleTest finds this by the type's namespace and uses it to print the parameter by name in a
// failure.
void PrintTo(Before before, std::ostream* os) {
    *os << kBeforeNames[int(before)];
}

// WithParamInterface adds only the parameter; TestWithParam would bring in a second testing::Test
// beside the one KeyboardTest already has.
class FirstPressTest : public KeyboardTest,
                       public testing::WithParamInterface<std::tuple<Qt::Key, Before>> {};

// Each preparation leaves a black man on 11 and the cursor hidden, so the same spoken name is
// expected in all of them and only the effect of the key differs.
TEST_P(FirstPressTest, ActsOnTheSquareTheScreenReaderNames) {
    const auto [key, before] = GetParam();
    switch (before) {
        case Before::TwoMoves:
            break;
        case Before::OneMove:  // 16 is taken: 11 can only go to 15
            // White's man on 30 leaves White a move after 11-15, so the turn can pass to White.
            Show(TestBoard{{Sq(11), BMAN}, {Sq(16), BMAN}, {Sq(30), WMAN}}, BLACK);
            break;
        // The starting position with White to move: 11 has free squares ahead, but it is not
        // Black's turn. The braces keep the local board out of the cases below, which could not
        // otherwise be jumped to past its initialisation.
        case Before::CannotMove: {
            TestBoard start;
            TMoveGenerator.InitBoard(start.b);
            Show(start, WHITE);
            break;
        }
        case Before::SetupMode:
            ASSERT_TRUE(Frame().Dispatch(CM_BOARDSETUP));
            break;
    }
    ASSERT_FALSE(Window().KeyCursorShown);
    // Asks for the focused child as a screen reader would, before the key, to compare what is
    // named with what the key then acts on.
    QAccessibleInterface* focused = QAccessible::queryAccessibleInterface(Widget())->focusChild();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->text(QAccessible::Name).toStdString(), "11, black man");

    Key(Widget(), key);
    EXPECT_TRUE(Window().KeyCursorShown);
    EXPECT_EQ(Window().KeyCursor, Sq(11));
    switch (before) {
        case Before::TwoMoves:
            EXPECT_EQ(Window().KeyLifted, Sq(11));
            // With cursor and lifted piece on the same square, the lifted colour is the one shown.
            EXPECT_TRUE(Framed(Sq(11), Driver.LiftedColor));
            EXPECT_EQ(LastAnnouncement(), "11, black man, lifted");
            EXPECT_EQ(GameRecord.moveCount, 0);
            break;
        case Before::OneMove:
            EXPECT_EQ(Recorded(), (std::vector<std::vector<int>>{{Sq(11), Sq(15)}}));
            EXPECT_EQ(Text(), "you played 11-15");
            EXPECT_EQ(LastAnnouncement(), "you played 11-15");
            EXPECT_EQ(GameStatus.Turn, WHITE);
            break;
        case Before::CannotMove:
            EXPECT_EQ(Window().KeyLifted, 0);
            EXPECT_TRUE(Framed(Sq(11), Driver.CursorColor));
            EXPECT_EQ(LastAnnouncement(), "11, black man, cannot move");
            EXPECT_EQ(GameRecord.moveCount, 0);
            break;
        case Before::SetupMode:
            // The first press already edits, turning the man into a king, instead of being spent
            // on showing the cursor.
            EXPECT_EQ(GameStatus.Board[Sq(11)], BKING);
            EXPECT_TRUE(Framed(Sq(11), Driver.CursorColor));
            EXPECT_EQ(LastAnnouncement(), "11, black king");
            break;
    }
}

// Three keys by four situations make twelve tests, with names such as ReturnOneMovePlays. Qt
// reports the main Enter key as Key_Return and the keypad's as Key_Enter, so both are covered.
INSTANTIATE_TEST_SUITE_P(EnterAndSpace, FirstPressTest,
                         testing::Combine(testing::Values(Qt::Key_Return, Qt::Key_Enter,
                                                          Qt::Key_Space),
                                          testing::Values(Before::TwoMoves, Before::OneMove,
                                                          Before::CannotMove, Before::SetupMode)),
                         [](const testing::TestParamInfo<std::tuple<Qt::Key, Before>>& test) {
                             const Qt::Key key = std::get<0>(test.param);
                             return std::string(key == Qt::Key_Return  ? "Return"
                                                : key == Qt::Key_Enter ? "Enter"
                                                                       : "Space") +
                                    kBeforeNames[int(std::get<1>(test.param))];
                         });

// The man has two captures, so Enter lifts it instead of playing at once. Enter on 18 records
// nothing and keeps it lifted, so that 25 can still complete the jump.
TEST_F(KeyboardTest, AMultiJumpIsDroppedOnItsLastSquare) {
    // 11x18x25 or 11x20: the landing square 18 in between ends no move.
    Show(TestBoard{{Sq(11), BMAN}, {Sq(15), WMAN}, {Sq(16), WMAN}, {Sq(22), WMAN}, {Sq(31), WMAN}},
         BLACK);
    WalkTo(Widget(), Window(), Sq(11));
    Key(Widget(), Qt::Key_Return);
    ASSERT_EQ(Window().KeyLifted, Sq(11));
    WalkTo(Widget(), Window(), Sq(18));
    Key(Widget(), Qt::Key_Return);
    EXPECT_EQ(GameRecord.moveCount, 0);
    WalkTo(Widget(), Window(), Sq(25));
    Key(Widget(), Qt::Key_Return);
    EXPECT_EQ(Recorded(),
              (std::vector<std::vector<int>>{{Sq(11), Sq(15), Sq(18), Sq(22), Sq(25)}}));
}

// The two refusals differ: "not a move" is for text that cannot be read as a move, such as a
// missing or impossible square, and "no such move" for a readable one that is not legal for the
// side to move. A played capture is reported by its end squares, however it was typed.
TEST_F(KeyboardTest, TypedMovesPlayWhenLegalAndOtherwiseSayWhy) {
    const TestBoard start = [] {
        TestBoard b;
        TMoveGenerator.InitBoard(b.b);
        return b;
    }();
    // 11x18x25 or 11x20, and 10x19; 10-14 is a step while a capture is due.
    const TestBoard jumps{{Sq(11), BMAN}, {Sq(10), BMAN}, {Sq(15), WMAN},
                          {Sq(16), WMAN}, {Sq(22), WMAN}, {Sq(31), WMAN}};
    struct Case {
        const char* name;
        TestBoard board;
        std::string typed;
        std::vector<int> played;  // public numbers; empty: nothing is played
        std::string text;
    };
    const Case cases[] = {
        {"a step", start, "11-15", {11, 15}, "you played 11-15"},
        {"no such step", start, "11-18", {}, "no such move: 11-18"},
        {"a step of the other side", start, "22-18", {}, "no such move: 22-18"},
        {"not a move", start, "11-", {}, "not a move: 11-"},
        {"no square 33", start, "33-29", {}, "not a move: 33-29"},
        {"a step where a capture is due", jumps, "10-14", {}, "no such move: 10-14"},
        {"every square", jumps, "11x18x25", {11, 15, 18, 22, 25}, "you played 11x25"},
        {"the two end squares", jumps, "11x25", {11, 15, 18, 22, 25}, "you played 11x25"},
        {"by X", jumps, "11X20", {11, 16, 20}, "you played 11x20"},
        {"half of a multi-jump", jumps, "11x18", {}, "no such move: 11x18"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets up board, turn and record afresh, so a move played in one case does not count in
        // the next.
        Show(c.board, BLACK);
        TypeMove(Widget(), c.typed);
        EXPECT_EQ(Text(), c.text);
        // The text is cleared after a refusal as well; left standing, it would run together with
        // the next move typed.
        EXPECT_TRUE(Window().TypedMove.empty());
        if (c.played.empty()) {
            EXPECT_EQ(GameRecord.moveCount, 0);
            EXPECT_EQ(Board(GameStatus.Board), c.board.snapshot());
            EXPECT_EQ(GameStatus.Turn, BLACK);
            continue;
        }
        // The whole record is compared, so typing just 11x25 must still store the jumped 15 and 22
        // and the landing square 18.
        std::vector<int> played;
        for (int n : c.played) played.push_back(Sq(n));
        EXPECT_EQ(Recorded(), std::vector<std::vector<int>>{played});
        EXPECT_EQ(GameStatus.Turn, WHITE);
    }
}

TEST_F(KeyboardTest, TypingIsShownAndBackspaceAndEscapeTakeItBack) {
    QTest::keyClicks(Widget(), "11-16");
    EXPECT_EQ(Text(), "move: 11-16");
    Key(Widget(), Qt::Key_Backspace);
    Key(Widget(), Qt::Key_5);
    // Backspace took one character, leaving "11-1", and the 5 completed it.
    EXPECT_EQ(Window().TypedMove, "11-15");
    Key(Widget(), Qt::Key_Escape);
    EXPECT_TRUE(Window().TypedMove.empty());
    Key(Widget(), Qt::Key_Return);  // nothing typed: Enter works the cursor
    // Had Escape left "11-15" in place, this Enter would have played it and the count would be 1.
    EXPECT_EQ(GameRecord.moveCount, 0);
    // Keys with Ctrl are the frame's or nobody's.
    Key(Widget(), Qt::Key_1, Qt::ControlModifier);
    EXPECT_TRUE(Window().TypedMove.empty());
}

TEST_F(KeyboardTest, InSetupModeEnterEditsAsTheLeftButtonAndShiftEnterAsTheRight) {
    ASSERT_TRUE(Frame().Dispatch(CM_BOARDSETUP));
    ASSERT_TRUE(GameStatus.SetupMode);
    WalkTo(Widget(), Window(), Sq(11));
    const int s = Sq(11);
    struct Step {
        Qt::KeyboardModifiers modifiers;
        int code;
    };
    // Left: man, king, the other colour's..., empty, and a man of the colour placed last;
    // right: the other colour.
    const Step steps[] = {{Qt::NoModifier, BKING},
                          {Qt::ShiftModifier, WKING},
                          {Qt::NoModifier, EMPTY},
                          {Qt::NoModifier, BMAN},
                          {Qt::ShiftModifier, WMAN}};
    // Each step starts from what the last one left: the black man becomes a black king, a white
    // king, empty, a black man, then a white man.
    for (const Step& step : steps) {
        Key(Widget(), Qt::Key_Return, step.modifiers);
        EXPECT_EQ(GameStatus.Board[s], step.code);
    }
    Key(Widget(), Qt::Key_Space);
    // Space works as Enter without Shift: the white man left by the last step becomes a king, as
    // the black one did in the first.
    EXPECT_EQ(GameStatus.Board[s], WKING);
    // Edits neither lift a piece nor enter a move in the record.
    EXPECT_EQ(Window().KeyLifted, 0);
    EXPECT_EQ(GameRecord.moveCount, 0);
}

}  // namespace
