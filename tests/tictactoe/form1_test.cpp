/*
 * Drives a tic-tac-toe window by simulated mouse clicks and by direct calls to its game methods,
 * then checks the marks, the side to move, the node count in the text box, the pictures and the
 * layout. A test reaches a position by clicks or by writing the form's cells, triggers a move or a
 * search, and compares the result with nine-character board texts. Expected node counts come from
 * a separate plain recursion over the rules, so a search that prunes or skips moves fails even
 * when it picks the right cell. Cases looped over in one test share one form, so they set or clear
 * the board before they act.
 */
#include "tictactoe/form1.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <array>
#include <memory>
#include <string>

#include "tictactoe/forms/twips.h"

namespace {

// Boards are written as nine characters, cell 0 first: 'X' for side 1, 'O' for side -1,
// '.' for an empty cell.
using Board = std::array<int, 9>;

// The text needs nine characters, as the loop reads cells 0 to 8 without checking the length. A
// character other than 'X' or 'O' gives an empty cell.
Board ParseBoard(const std::string& text) {
    Board b{};
    for (int i = 0; i < 9; i++) b[i] = text[i] == 'X' ? 1 : text[i] == 'O' ? -1 : 0;
    return b;
}

// Rows, columns, then diagonals, as cell numbers counted row by row from the top left.
const int kLines[8][3] = {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {0, 3, 6},
                          {1, 4, 7}, {2, 5, 8}, {0, 4, 8}, {2, 4, 6}};

// The test against 0 is needed because three empty cells are equal to each other too.
bool HasLine(const Board& b) {
    for (const auto& l : kLines)
        if (b[l[0]] != 0 && b[l[0]] == b[l[1]] && b[l[1]] == b[l[2]]) return true;
    return false;
}

// Positions of the game tree below b, b itself not counted: every move sequence from b that
// stops at a completed line or a full board, and each of its prefixes.
long TreeBelow(Board b, int side) {
    // The board is a copy, so the caller's stays as it was; within the loop each trial mark is
    // taken back before the next cell is tried.
    long nodes = 0;
    for (int i = 0; i < 9; i++) {
        if (b[i] != 0) continue;
        b[i] = side;
        // 1 stands for the move just made, and a completed line ends the branch. With one empty
        // cell left, as in "XOXXOOOX.", the sum is 1 + 0 = 1, since the full board below offers no
        // cell.
        nodes += 1 + (HasLine(b) ? 0 : TreeBelow(b, -side));
        b[i] = 0;
    }
    return nodes;
}

// Sequences by length: 9 + 72 + 504 + 3024 + 15120 + 54720 + 148176 + 200448 + 127872. From the
// sixth move on, games already won drop out, so the terms fall below 9 * 8 * 7 and so on.
constexpr long kWholeTree = 549945;

// googletest builds a new fixture for each test, so a test starts with a fresh form. The window
// must be on screen before clicks are sent; if it is not exposed in time, the fatal assertion in
// SetUp keeps the test body from running.
class Tixo : public ::testing::Test {
  protected:
    void SetUp() override {
        form = std::make_unique<Form1>();
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    // Without a position argument mouseClick presses and releases at the widget's centre, so the
    // click takes the same event path as a user's.
    void ClickCell(int i) { QTest::mouseClick(&form->Picture1(i), Qt::LeftButton); }
    void ClickGo() { QTest::mouseClick(&form->Command2, Qt::LeftButton); }
    void ClickNewGame() { QTest::mouseClick(&form->Command1, Qt::LeftButton); }

    // Writes the marks without playing moves, so the turn is not worked out from them: the caller
    // must pass the side that fits the position. PrintPosition then brings the pictures into line
    // with the cells.
    void SetBoard(const std::string& text, Int16 side) {
        const Board b = ParseBoard(text);
        for (int i = 0; i < 9; i++) form->Cells[i] = static_cast<Int16>(b[i]);
        form->SideToMove = side;
        form->PrintPosition();
    }
    // The reverse of ParseBoard, so positions can be compared, and printed on failure, as text.
    std::string BoardText() const {
        std::string text;
        for (Int16 c : form->Cells) text += c == 1 ? 'X' : c == -1 ? 'O' : '.';
        return text;
    }
    Board Cells() const {
        Board b{};
        for (int i = 0; i < 9; i++) b[i] = form->Cells[i];
        return b;
    }
    QString Shown() const { return form->Text1.GetText(); }

    // Each cell shows the stored picture of its mark, an empty cell none.
    void ExpectCellsShowTheBoard() const {
        for (int i = 0; i < 9; i++) {
            const forms::Picture& shown = form->Picture1(i).GetPicture();
            SCOPED_TRACE(i);
            // The store is indexed by mark plus one: -1 takes picture 0, an empty cell picture 1,
            // side 1 picture 2.
            EXPECT_TRUE(shown == form->Picture2(form->Cells[i] + 1).GetPicture());
            EXPECT_EQ(shown.IsNone(), form->Cells[i] == 0);
        }
    }

    std::unique_ptr<Form1> form;
};

TEST_F(Tixo, OpensWithEmptyBoardAndSide1ToMove) {
    EXPECT_EQ(form->GetCaption(), "Vantrel 1-TicTacToe");
    EXPECT_EQ(form->GetStartUpPosition(), forms::StartUpPosition::SystemDefault);
    EXPECT_EQ(BoardText(), ".........");
    EXPECT_EQ(form->SideToMove, 1);
    EXPECT_EQ(Shown(), "Text1");
    EXPECT_EQ(form->Command1.GetCaption(), "New Game");
    EXPECT_EQ(form->Command2.GetCaption(), "Go !");
    ExpectCellsShowTheBoard();

    // The store holds the two marks and an empty picture between them.
    EXPECT_FALSE(form->Picture2(0).GetPicture().IsNone());
    EXPECT_TRUE(form->Picture2(1).GetPicture().IsNone());
    EXPECT_FALSE(form->Picture2(2).GetPicture().IsNone());
    EXPECT_FALSE(form->Picture2(0).GetPicture() == form->Picture2(2).GetPicture());

    // At its first size the window shows the grid and the buttons, not the store or the text.
    const QRect client = form->rect();
    EXPECT_TRUE(client.contains(form->container1.geometry()));
    EXPECT_TRUE(client.contains(form->Command1.geometry()));
    EXPECT_TRUE(client.contains(form->Command2.geometry()));
    // The text box starts at y = 248 in a client area 239 high, and the store at x = 216 in one
    // 202 wide, so they lie outside until the window is enlarged.
    EXPECT_FALSE(client.intersects(form->Text1.geometry()));
    for (int i = 0; i < 3; i++) EXPECT_FALSE(client.intersects(form->Picture2(i).geometry()));
}

TEST_F(Tixo, GoOnTheEmptyBoardTakesCell0AndCountsTheWholeTree) {
    // Checks the reference recursion against the known total before its result is used to judge
    // the form.
    ASSERT_EQ(TreeBelow(Board{}, 1), kWholeTree);
    ClickGo();
    // Every first move draws under perfect play, so the tie goes to the lowest cell.
    EXPECT_EQ(BoardText(), "X........");
    EXPECT_EQ(form->SideToMove, -1);
    EXPECT_EQ(form->Nodes, kWholeTree);
    EXPECT_EQ(Shown(), QString::number(kWholeTree));
    ExpectCellsShowTheBoard();
}

TEST_F(Tixo, ComputerAnswersTheUsersMoveAndCountsTheTreeBelowIt) {
    struct Case {
        int user;
        const char* after;
    };
    const Case cases[] = {
        {0, "X...O...."},  // the centre against a corner
        {4, "O...X...."},  // the lowest corner against the centre
        {1, "OX......."},  // the lowest cell that draws, against an edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        ClickNewGame();
        ClickCell(c.user);
        // The count is taken below the board that already holds the user's mark, so that mark is
        // not a node itself; the search starts with side -1.
        Board left{};
        left[c.user] = 1;
        EXPECT_EQ(BoardText(), c.after);
        EXPECT_EQ(form->SideToMove, 1);
        EXPECT_EQ(Shown(), QString::number(TreeBelow(left, -1)));
        ExpectCellsShowTheBoard();
    }
}

TEST_F(Tixo, ClickOnAnOccupiedCellMakesTheComputerMove) {
    ClickGo();
    ASSERT_EQ(BoardText(), "X........");
    ClickCell(0);  // taken: no move for the user, the computer plays for side -1
    EXPECT_EQ(BoardText(), "X...O....");
    EXPECT_EQ(form->SideToMove, 1);
    EXPECT_EQ(Shown(), QString::number(TreeBelow(ParseBoard("X........"), -1)));

    ClickCell(4);  // now for side 1, as "Go !" would
    // Side 1 can no longer force a win here, so it takes the lowest empty cell that still draws,
    // which is 1.
    EXPECT_EQ(BoardText(), "XX..O....");
    EXPECT_EQ(form->SideToMove, -1);
    ExpectCellsShowTheBoard();
}

TEST_F(Tixo, ComputerChoosesByScoreThenLowestCell) {
    struct Case {
        const char* what;
        const char* before;
        Int16 side;
        const char* after;
    };
    const Case cases[] = {
        // 8 completes 6-7-8 at once, yet 0 blocks 0-1-2 and wins by two threats.
        {"lower forced win before a higher immediate win", ".OO...XX.", 1, "XOO...XX."},
        // Side 1 threatens 7 and 8; every move loses, so the lowest empty cell.
        {"every move losing", "XXOOX....", -1, "XXOOXO..."},
        // Side -1 threatens 7: the only move that does not lose.
        {"the one block", "XO..O...X", 1, "XO..O..XX"},
        // One cell left: the search visits just it.
        {"last cell", "XOXXOOOX.", 1, "XOXXOOOXX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetBoard(c.before, c.side);
        ClickGo();
        EXPECT_EQ(BoardText(), c.after);
        EXPECT_EQ(form->SideToMove, -c.side);
        EXPECT_EQ(Shown(), QString::number(TreeBelow(ParseBoard(c.before), c.side)));
        ExpectCellsShowTheBoard();
    }
    // The first case holds what it claims: 8 would have completed a line at once.
    Board immediate = ParseBoard(".OO...XX.");
    immediate[8] = 1;
    EXPECT_TRUE(HasLine(immediate));
}

TEST_F(Tixo, FinishedGameIgnoresClicksAndGoAndKeepsTheText) {
    // The user always takes the lowest empty cell, and loses.
    for (int moves = 0; moves < 9 && form->won() == 0; moves++) {
        // The game runs 0, answer 4; 1, answer 2 to block; 3, answer 6, which completes 2-4-6. The
        // limit of nine rounds ends the loop even if no line ever appears.
        int lowest = 0;
        while (form->Cells[lowest] != 0) lowest++;
        ClickCell(lowest);
    }
    ASSERT_EQ(BoardText(), "XXOXO.O..");
    ASSERT_TRUE(form->won() == 1000);
    const QString text = Shown();
    const Int16 side = form->SideToMove;

    // Covers both kinds of cell: 5, 7 and 8 are still empty, the rest are taken.
    for (int i = 0; i < 9; i++) ClickCell(i);
    ClickGo();
    EXPECT_EQ(BoardText(), "XXOXO.O..");
    EXPECT_EQ(form->SideToMove, side);
    EXPECT_EQ(Shown(), text);
    ExpectCellsShowTheBoard();

    // Also when the user's own move completes the line.
    SetBoard("XX.OO....", 1);
    form->Text1.SetText("kept");
    // The user's mark is placed and the turn passes, but with the line complete no search follows,
    // so the marker text survives.
    ClickCell(2);
    EXPECT_EQ(BoardText(), "XXXOO....");
    EXPECT_EQ(form->SideToMove, -1);
    EXPECT_EQ(Shown(), "kept");
    ExpectCellsShowTheBoard();
}

TEST_F(Tixo, GoPlaysBothSidesToAFullBoardThatThenWritesZero) {
    for (int i = 0; i < 9; i++) ClickGo();
    for (Int16 c : form->Cells) EXPECT_NE(c, 0);
    ASSERT_TRUE(form->won() == 0);
    // The ninth search had a single empty cell to try, hence one node.
    EXPECT_EQ(Shown(), "1");
    const std::string full = BoardText();

    // A marker text shows that the 0 is really written by the next click and is not left over.
    form->Text1.SetText("before");
    ClickGo();
    EXPECT_EQ(BoardText(), full);
    EXPECT_EQ(Shown(), "0");
    EXPECT_EQ(form->Nodes, 0);

    form->Text1.SetText("before");
    const Int16 side = form->SideToMove;
    // A click on a taken cell asks for a computer move, which on a full board finds no cell: the
    // text becomes 0 while the marks and the turn stay.
    ClickCell(4);
    EXPECT_EQ(BoardText(), full);
    EXPECT_EQ(form->SideToMove, side);
    EXPECT_EQ(Shown(), "0");
    ExpectCellsShowTheBoard();
}

TEST_F(Tixo, UsersMoveThatFillsTheBoardWritesZero) {
    SetBoard("XOXXOOOX.", 1);
    form->Text1.SetText("before");
    ClickCell(8);
    EXPECT_EQ(BoardText(), "XOXXOOOXX");
    EXPECT_EQ(Shown(), "0");
}

TEST_F(Tixo, NewGameClearsGivesTheMoveToSide1AndKeepsTheText) {
    struct Case {
        const char* what;
        int goes;
    };
    // After two moves side 1 is due anyway; after three it is side -1, so there the reset has to
    // change the turn.
    const Case cases[] = {{"side -1 moved last", 2}, {"side 1 moved last", 3}, {"fresh", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClickNewGame();
        for (int i = 0; i < c.goes; i++) ClickGo();
        form->Text1.SetText("kept");
        ClickNewGame();
        EXPECT_EQ(BoardText(), ".........");
        EXPECT_EQ(form->SideToMove, 1);
        EXPECT_EQ(Shown(), "kept");
        ExpectCellsShowTheBoard();
    }

    // Starts from a finished game: the click after the reset must be accepted and answered again.
    SetBoard("XXXOO....", -1);
    ClickNewGame();
    EXPECT_EQ(BoardText(), ".........");
    EXPECT_EQ(form->SideToMove, 1);
    ClickCell(4);
    EXPECT_EQ(BoardText(), "O...X....");
}

TEST_F(Tixo, ControlsSitAtTheirTwipsInPixels) {
    struct Place {
        const char* name;
        const QWidget* (*widget)(const Form1&);
        QRect at96;
    };
    const Place places[] = {
        {"container1", [](const Form1& f) -> const QWidget* { return &f.container1; },
         QRect(8, 8, 185, 185)},
        {"Picture2(0)", [](const Form1& f) -> const QWidget* { return &f.Picture2(0); },
         QRect(216, 24, 57, 57)},
        {"Picture2(1)", [](const Form1& f) -> const QWidget* { return &f.Picture2(1); },
         QRect(272, 24, 57, 57)},
        {"Picture2(2)", [](const Form1& f) -> const QWidget* { return &f.Picture2(2); },
         QRect(328, 24, 57, 57)},
        {"Command1", [](const Form1& f) -> const QWidget* { return &f.Command1; },
         QRect(8, 200, 57, 33)},
        {"Command2", [](const Form1& f) -> const QWidget* { return &f.Command2; },
         QRect(136, 200, 49, 33)},
        {"Text1", [](const Form1& f) -> const QWidget* { return &f.Text1; },
         QRect(24, 248, 137, 19)},
    };
    // At 96 dpi a pixel is 15 twips; at 192 dpi every size and place doubles.
    for (double dpi : {0.0, 192.0}) {
        // The first pass measures the fixture's own form, expected at 96 dpi; the second measures
        // this one, built for 192 dpi and not shown.
        Form1 other(dpi);
        const Form1& f = dpi == 0 ? *form : other;
        const int scale = dpi == 0 ? 1 : 2;
        SCOPED_TRACE(f.Dpi());
        EXPECT_EQ(f.size(), QSize(202, 239) * scale);
        for (const Place& p : places) {
            const QRect r = p.at96;
            EXPECT_EQ(p.widget(f)->geometry(),
                      QRect(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale))
                << p.name;
        }
        for (int i = 0; i < 9; i++) {
            EXPECT_EQ(f.Picture1(i).parentWidget(), &f.container1);
            // Cells are 57 pixels wide at a step of 64, leaving gaps of 7. The last ends at 2 * 64
            // + 57 = 185, the container's width. Positions are relative to the container, so cell
            // 5 sits at (128, 64).
            EXPECT_EQ(f.Picture1(i).geometry(),
                      QRect(64 * (i % 3) * scale, 64 * (i / 3) * scale, 57 * scale, 57 * scale))
                << "Picture1(" << i << ")";
        }
        // The marks fill a cell.
        EXPECT_EQ(f.Picture2(2).GetPicture().Pixmap().size(), QSize(57, 57) * scale);
        EXPECT_EQ(f.Picture2(0).GetPicture().Pixmap().size(), QSize(57, 57) * scale);
    }
}

TEST_F(Tixo, GridLinesShowTheContainerColourBetweenTheCells) {
    ClickGo();
    const QPalette palette = QApplication::palette();
    const QImage grid = form->container1.grab().toImage();
    // Cell 0 covers pixels 0 to 56 and cell 1 starts at 64, so 60 falls in the gap. Cell 8 covers
    // 128 to 184, which makes (184, 184) its last pixel.
    EXPECT_EQ(grid.pixelColor(60, 10), palette.color(QPalette::ButtonText));  // between 0 and 1
    EXPECT_EQ(grid.pixelColor(10, 60), palette.color(QPalette::ButtonText));  // between 0 and 3
    EXPECT_EQ(grid.pixelColor(184, 184), palette.color(QPalette::Base));      // corner of cell 8
    EXPECT_EQ(grid.pixelColor(100, 100), palette.color(QPalette::Base));      // centre of cell 4
    EXPECT_NE(grid.pixelColor(28, 28), palette.color(QPalette::Base));        // the cross in 0
    EXPECT_EQ(grid.pixelColor(1, 1), palette.color(QPalette::Base));          // its clear corner
}

TEST_F(Tixo, WonFindsEveryLineOfEitherSideAndNothingElse) {
    for (const auto& line : kLines) {
        for (int x : {1, -1}) {
            // Fills the board with the opposite marks first, then clears it, so that the line set
            // next stands alone.
            for (Int16& c : form->Cells) c = static_cast<Int16>(-x);
            EXPECT_TRUE(form->won() == 1000);  // a board of the other side's marks
            for (Int16& c : form->Cells) c = 0;
            for (int i : line) form->Cells[i] = static_cast<Int16>(x);
            const Variant v = form->won();
            EXPECT_FALSE(v.IsEmpty());
            EXPECT_TRUE(v == 1000) << line[0] << line[1] << line[2] << " for " << x;
        }
    }
    const char* open[] = {".........", "XX.OO....", "XOXXOOOXX", "XOX.O.OXX", "XO.OX...O"};
    for (const char* text : open) {
        SetBoard(text, 1);
        const Variant v = form->won();
        // Without a line the result is an Empty Variant, which also compares equal to 0; both are
        // checked because the other tests compare won() with 0.
        EXPECT_TRUE(v.IsEmpty()) << text;
        EXPECT_TRUE(v == 0) << text;
        EXPECT_EQ(HasLine(Cells()), false) << text;
    }
}

TEST_F(Tixo, SearchLeavesTheBoardAndTheSideAsTheyWere) {
    const struct {
        const char* board;
        Int16 side;
        Int32 move;
    } cases[] = {
        {".........", 1, 0}, {"X........", -1, 4},  {"XXOOX....", -1, 5},
        {".OO...XX.", 1, 0}, {"XOXXOOOXX", -1, -1},
    };
    for (const auto& c : cases) {
        SetBoard(c.board, c.side);
        // Zeroed so that the count below belongs to this search alone.
        form->Nodes = 0;
        // On the full board there is no cell to choose and the result is -1.
        EXPECT_EQ(form->RootSearch(), c.move) << c.board;
        EXPECT_EQ(BoardText(), c.board);
        EXPECT_EQ(form->SideToMove, c.side);
        EXPECT_EQ(form->Nodes, TreeBelow(ParseBoard(c.board), c.side)) << c.board;
    }
}

TEST_F(Tixo, MiniMaxScoresForTheSideMovingAfter) {
    struct Case {
        const char* board;
        Int16 side;
        Int32 move;
        Int32 score;
    };
    // The score is seen by the opponent of the side making the given move: completing a line gives
    // -1000, and letting the opponent win gives 1000.
    const Case cases[] = {
        {"XX.OO....", 1, 2, -1000},  // completes a line
        {"XX.OO....", 1, 8, 1000},   // lets side -1 complete 3-4-5
        {"XOXXOOOX.", 1, 8, 0},      // fills the board without a line
        {".........", 1, 4, 0},      // perfect play draws
    };
    for (const Case& c : cases) {
        SetBoard(c.board, c.side);
        // A variable of its own, so that a change made through the argument would show in the
        // check after the call.
        Int32 m = c.move;
        EXPECT_EQ(form->MiniMax(m), c.score) << c.board << " " << c.move;
        EXPECT_EQ(m, c.move);
        EXPECT_EQ(BoardText(), c.board);
        EXPECT_EQ(form->SideToMove, c.side);
    }
}

// doMove places the mark of the side to move and passes the turn; undoMove empties the cell and
// passes it back. Undoing must therefore mirror the moves made, or the turn goes wrong.
TEST_F(Tixo, MovesAndResetKeepTheSidesTurnAbout) {
    form->doMove(4);
    EXPECT_EQ(BoardText(), "....X....");
    EXPECT_EQ(form->SideToMove, -1);
    form->doMove(0);
    EXPECT_EQ(BoardText(), "O...X....");
    EXPECT_EQ(form->SideToMove, 1);
    form->undoMove(0);
    EXPECT_EQ(BoardText(), "....X....");
    EXPECT_EQ(form->SideToMove, -1);
    form->ResetBoard();
    EXPECT_EQ(BoardText(), ".........");
    EXPECT_EQ(form->SideToMove, 1);

    // Pairs are tried in both orders and with negative values, where the larger number is the one
    // nearer zero.
    const Int32 pairs[][3] = {{1, 2, 2},     {2, 1, 2},     {3, 3, 3},
                              {-1000, 0, 0}, {0, -1000, 0}, {-100000, -1000, -1000}};
    for (const auto& p : pairs) EXPECT_EQ(form->Max(p[0], p[1]), p[2]);
}

}  // namespace
