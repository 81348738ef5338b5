// The board on the accessibility bus: its cells and their names against the board, the
// focused cell under the keyboard's cursor on both orientations, and what is announced.
#include "gui/accessibility.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QTemporaryDir>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/notation.h"
#include "gui/command_ids.h"
#include "gui/game_control.h"
#include "gui/thinking.h"
#include "platform/gadgets.h"
#include "tests/gui/accessible_events.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/keyboard_support.h"
#include "tests/support/games.h"

namespace {

// Lets the tests name squares by the public numbers 1 to 32, while the board arrays use the
// internal numbering.
int Sq(int publicNumber) {
    return InternalSquare(publicNumber);
}

// What the bus was told: the event and its cell.
std::vector<std::pair<QAccessible::Event, int>> told;
// Keeps only the type and the child index, since the event object belongs to the caller. For a
// cell the index is row * 8 + column; -1 means the board itself.
void Record(QAccessibleEvent* event) {
    told.emplace_back(event->type(), event->child());
}

// The name of a square of the board, written out.
std::string Named(const TestBoard& board, int s) {
    // The board's value indexes this array directly, so its order has to match the numeric order
    // of the piece constants, with EMPTY last.
    static const char* const pieces[] = {"white king", "black king", "white man", "black man",
                                         "empty"};
    return std::to_string(PublicSquare(s)) + ", " + pieces[board.b[s]];
}

class AccessibilityTest : public AccessibleEventsTest<Record, told> {
  protected:
    QAccessibleInterface* BoardTable() { return QAccessible::queryAccessibleInterface(Widget()); }
    QAccessibleTableInterface* Table() { return BoardTable()->tableInterface(); }
    // Asks through the table interface, as a screen reader would, so the name is the one given for
    // a place on the screen and not for a fixed square.
    std::string CellName(int row, int column) {
        return Table()->cellAt(row, column)->text(QAccessible::Name).toStdString();
    }
    // Every one of the 32 squares named as the board has it, at its place as drawn.
    void ExpectNames(const TestBoard& board) {
        for (int s = 10; s <= 44; s++) {
            // Of the 35 internal numbers from 10 to 44 three are gaps between rows; the other 32
            // are squares.
            if (!IsPlayableSquare(s)) continue;
            EXPECT_EQ(CellName(ScreenRow(s), ScreenColumn(s)), Named(board, s)) << s;
        }
    }
    // Searches the whole log and ignores order and repeats. Where the order matters, the tests
    // look at told.back() instead.
    bool Told(QAccessible::Event type, int cell) {
        for (const auto& [t, c] : told)
            if (t == type && c == cell) return true;
        return false;
    }
};

TEST_F(AccessibilityTest, TheBoardIsATableOfEightByEightCellsWithTheLightOnesUnnamed) {
    ASSERT_NE(BoardTable(), nullptr);
    EXPECT_EQ(BoardTable()->role(), QAccessible::Table);
    EXPECT_EQ(BoardTable()->text(QAccessible::Name).toStdString(), "board");
    ASSERT_NE(Table(), nullptr);
    EXPECT_EQ(Table()->rowCount(), 8);
    EXPECT_EQ(Table()->columnCount(), 8);
    // The cells, and the notification that speaks.
    EXPECT_EQ(BoardTable()->childCount(), 65);
    for (int i = 0; i < 64; i++) {
        QAccessibleInterface* cell = BoardTable()->child(i);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->role(), QAccessible::Cell);
        // Looking up a child by index and an index by child must agree, because events identify a
        // cell by its index alone.
        EXPECT_EQ(BoardTable()->indexOfChild(cell), i);
        EXPECT_EQ(cell->parent(), BoardTable());
        QAccessibleTableCellInterface* place = cell->tableCellInterface();
        ASSERT_NE(place, nullptr);
        EXPECT_EQ(place->rowIndex(), i / 8);
        EXPECT_EQ(place->columnIndex(), i % 8);
        // Light squares and dark ones alternate; only the dark ones are squares of the game.
        const bool dark = (i / 8 + i % 8) % 2 == 1;
        // Row plus column is odd on a dark square: (5, 2) gives 7 and holds square 11. Light cells
        // exist so that the table is complete, but have no name and cannot take the focus.
        EXPECT_EQ(cell->text(QAccessible::Name).isEmpty(), !dark) << i;
        EXPECT_EQ(bool(cell->state().focusable), dark) << i;
    }
    // The cell under a point of the board is that square's.
    const QRect r = Table()->cellAt(5, 2)->rect();
    // The cell's rectangle and the point passed to childAt are both in screen coordinates, so the
    // centre can be handed over without conversion.
    EXPECT_EQ(BoardTable()->childAt(r.center().x(), r.center().y()), Table()->cellAt(5, 2));
    EXPECT_EQ(CellName(5, 2), "11, black man");
}

TEST_F(AccessibilityTest, TheNamesOfAllSquaresFollowACaptureAndAnUndo) {
    // The man on 11 can take 15 and 22 to reach 25, or take 16 and land on 20, so the end square
    // in the typed move decides which capture is played.
    const TestBoard before{{Sq(11), BMAN}, {Sq(10), BKING}, {Sq(15), WMAN},
                           {Sq(16), WMAN}, {Sq(22), WMAN},  {Sq(31), WKING}};
    Show(before, BLACK);
    Window().ShowBoard();  // as a load shows it
    ExpectNames(before);
    // Drops the events from setting up the position, so that what follows was caused by the
    // capture.
    told.clear();
    TypeMove(Widget(), "11x25");
    const TestBoard after{{Sq(25), BMAN}, {Sq(10), BKING}, {Sq(16), WMAN}, {Sq(31), WKING}};
    ExpectNames(after);
    // These are the start, the two captured men and the landing square. Square 18 is only passed
    // over and is empty before and after.
    for (int n : {11, 15, 22, 25})
        EXPECT_TRUE(Told(QAccessible::NameChanged, ScreenRow(Sq(n)) * 8 + ScreenColumn(Sq(n))))
            << n;
    // An unchanged square must stay silent, or a screen reader would be given names that are not
    // news.
    EXPECT_FALSE(Told(QAccessible::NameChanged, ScreenRow(Sq(16)) * 8 + ScreenColumn(Sq(16))));
    EXPECT_EQ(LastAnnouncement(), "you played 11x18x25, captures 15, 22");
    EXPECT_TRUE(Told(QAccessible::DescriptionChanged, -1));
    // The announcement is also kept as the board's description, so it can be read again after the
    // event has passed.
    EXPECT_EQ(BoardTable()->text(QAccessible::Description).toStdString(), LastAnnouncement());
    // The notification after the cells shows with it.
    EXPECT_TRUE(Told(QAccessible::ObjectShow, 64));
    QAccessibleInterface* note = BoardTable()->child(64);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->role(), QAccessible::Notification);
    EXPECT_EQ(note->text(QAccessible::Name).toStdString(), LastAnnouncement());
    // The notification comes after the 64 cells, so its index is 64 and the cell indexes stay row
    // * 8 + column.
    EXPECT_EQ(BoardTable()->indexOfChild(note), 64);

    // Page Up is Undo move.
    Key(Widget(), Qt::Key_PageUp);
    ExpectNames(before);
    // The capture was the only move, so undoing it leaves an empty history and Black to move
    // again.
    EXPECT_EQ(LastAnnouncement(), "undo; no move yet; black to move");
}

TEST_F(AccessibilityTest, OnTheTurnedBoardTheCellsAndTheFocusFollowTheScreen) {
    ASSERT_TRUE(Frame().Dispatch(CM_BOARDINVERTBOARD));
    TestBoard start;
    TMoveGenerator.InitBoard(start.b);
    // ScreenRow and ScreenColumn follow the orientation, so the same check serves for the turned
    // board.
    ExpectNames(start);
    // Turned, 1 is at the top left and 32 at the bottom right.
    EXPECT_EQ(CellName(0, 1), "1, black man");
    EXPECT_EQ(CellName(7, 6), "32, white man");

    told.clear();
    WalkTo(Widget(), Window(), Sq(11));
    const int cell = ScreenRow(Sq(11)) * 8 + ScreenColumn(Sq(11));
    // Turned, square 11 is in row 2, column 5, which is cell 21; unturned it is at row 5, column
    // 2.
    EXPECT_EQ(cell, 2 * 8 + 5);
    ASSERT_FALSE(told.empty());
    // The walk may give the focus to squares on its way, so only the last event has to be the
    // target.
    EXPECT_EQ(told.back(), std::make_pair(QAccessible::Focus, cell));
    QAccessibleInterface* focused = BoardTable()->focusChild();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused, BoardTable()->child(cell));
    EXPECT_TRUE(focused->state().focused);
    // Two cells to the right is the dark square 12: it can take the focus but must not report
    // having it.
    EXPECT_FALSE(BoardTable()->child(cell + 2)->state().focused);

    // Lifted, it says so; Up goes up the screen, to 7.
    Key(Widget(), Qt::Key_Return);
    EXPECT_EQ(CellName(2, 5), "11, black man, lifted");
    EXPECT_EQ(LastAnnouncement(), "11, black man, lifted");
    Key(Widget(), Qt::Key_Up);
    EXPECT_EQ(PublicSquare(Window().KeyCursor), 7);
    // Square 7 lies at row 1, column 4 on the turned board, so the focus moves to cell 12 even
    // while the man from 11 is lifted.
    EXPECT_EQ(told.back(), std::make_pair(QAccessible::Focus, 1 * 8 + 4));
    Key(Widget(), Qt::Key_Escape);
    // Escape puts the man down again, and the name loses its "lifted".
    EXPECT_EQ(CellName(2, 5), "11, black man");
}

TEST_F(AccessibilityTest, TheReadingKeysAnnounceThePiecesTheLastMoveAndTheLegalMoves) {
    // Both sides have a man and a king, so the piece list needs all four groups, while the legal
    // moves must name Black's only.
    Show(TestBoard{{Sq(1), BMAN}, {Sq(9), BMAN}, {Sq(30), BKING}, {Sq(27), WKING}, {Sq(21), WMAN}},
         BLACK);
    const std::vector<int> before = Board(GameStatus.Board);
    struct Case {
        Qt::Key key;
        std::string said;
    };
    const Case cases[] = {
        {Qt::Key_P, "black men: 1, 9; black kings: 30; white men: 21; white kings: 27"},
        {Qt::Key_T, "no move yet; black to move"},
        {Qt::Key_M, "legal moves: 1-5, 1-6, 9-13, 9-14, 30-25, 30-26"},
    };
    for (const Case& c : cases) {
        Key(Widget(), c.key);
        EXPECT_EQ(LastAnnouncement(), c.said);
    }
    // The reading keys only speak: they must neither change the position nor add a move to the
    // record.
    EXPECT_EQ(Board(GameStatus.Board), before);
    EXPECT_EQ(GameRecord.moveCount, 0);
    TypeMove(Widget(), "9-14");
    Key(Widget(), Qt::Key_T);
    EXPECT_EQ(LastAnnouncement(), "last move: black 9-14; white to move");
}

}  // namespace

namespace {

TEST_F(AccessibilityTest, EveryChangeOfTheBoardIsAnnounced) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("one.qrl").toStdString();
    // The answers are set up before any command that may open a dialog, since a real one would
    // wait for a user.
    platform_testing::AnswerMessageBoxes([](const platform_testing::TShownBox&) { return IDNO; });
    platform_testing::AnswerFileDialogs(
        [path](const platform_testing::TFileDialogShown&) { return std::optional(path); });

    TypeMove(Widget(), "11-15");
    EXPECT_EQ(LastAnnouncement(), "you played 11-15");
    // Saved after a single move, so the later load must announce one move and forget the two
    // played after it.
    ASSERT_TRUE(GameControl.SaveFile(path));
    TypeMove(Widget(), "22-18");
    EXPECT_EQ(LastAnnouncement(), "you played 22-18");
    TypeMove(Widget(), "15x22");
    EXPECT_EQ(LastAnnouncement(), "you played 15x22, captures 18");
    // Page Down is Redo move, End Redo All.
    Key(Widget(), Qt::Key_PageUp);
    // After an undo the last move is the one still standing, White's 22-18, and not the one taken
    // back.
    EXPECT_EQ(LastAnnouncement(), "undo; last move: white 22-18; black to move");
    Key(Widget(), Qt::Key_PageDown);
    EXPECT_EQ(LastAnnouncement(), "redo; last move: black 15x22, captures 18; white to move");

    ASSERT_TRUE(Frame().Dispatch(CM_FILEOPEN));
    // The file dialog answers with the path saved above.
    EXPECT_EQ(LastAnnouncement(), "game loaded ~ 1 moves; last move: black 11-15; white to move");
    ASSERT_TRUE(Frame().Dispatch(CM_FILENEW));
    EXPECT_EQ(LastAnnouncement(), "new game; no move yet; black to move");

    ASSERT_TRUE(Frame().Dispatch(CM_BOARDSETUP));
    WalkTo(Widget(), Window(), Sq(15));
    Key(Widget(), Qt::Key_Return);
    // In setup mode Return places a piece instead of lifting one: square 15 is empty at the start
    // of a game and now holds a black man, both as announced and as the cell's name.
    EXPECT_EQ(LastAnnouncement(), "15, black man");
    EXPECT_EQ(CellName(ScreenRow(Sq(15)), ScreenColumn(Sq(15))), "15, black man");
}

}  // namespace
