#include "tictactoe/form1.h"

#include <QString>

#include "tictactoe/marks.h"

namespace {

constexpr Int32 WIN = 1000;
constexpr Int32 NO_SCORE = -100000;
constexpr Int32 NO_MOVE = -1;
constexpr int CELL_SIZE = 855;    // twips
constexpr int CELL_PITCH = 960;   // a cell and the grid line after it
constexpr int STORE_LEFT = 3240;  // Picture2(0); the others follow at 840-twip steps
constexpr int STORE_STEP = 840;

}  // namespace

Form1::Form1(double dpi)
    : Form(dpi), container1(*this), Command1(*this), Command2(*this), Text1(*this) {
    SetCaption("Vantrel 1-TicTacToe");
    SetStartUpPosition(forms::StartUpPosition::SystemDefault);
    Move(60, 450, 3030, 3585);

    container1.Move(120, 120, 2775, 2775);
    container1.SetBorderStyle(forms::BorderStyle::None);
    container1.SetBackColor(forms::SYSTEM_BUTTON_TEXT);

    for (int i = 0; i < 9; i++) {
        forms::PictureBox& cell = Picture1.Load(*this, &container1);
        cell.Move(CELL_PITCH * (i % 3), CELL_PITCH * (i / 3), CELL_SIZE, CELL_SIZE);
        cell.SetBorderStyle(forms::BorderStyle::None);
        cell.SetBackColor(forms::SYSTEM_WINDOW);
        cell.SetForeColor(forms::SYSTEM_WINDOW_TEXT);
    }
    Picture1.OnClick([this](Int16 index) { Picture1_Click(index); });

    for (int i = 0; i < 3; i++)
        Picture2.Load(*this).Move(STORE_LEFT + STORE_STEP * i, 360, CELL_SIZE, CELL_SIZE);
    Picture2(0).SetPicture(forms::Picture(DrawRing(ToPixels(CELL_SIZE))));
    Picture2(2).SetPicture(forms::Picture(DrawCross(ToPixels(CELL_SIZE))));

    Command1.Move(120, 3000, 855, 495);
    Command1.SetCaption("New Game");
    Command1.OnClick([this] { Command1_Click(); });

    Command2.Move(2040, 3000, 735, 495);
    Command2.SetCaption("Go !");
    Command2.OnClick([this] { Command2_Click(); });

    Text1.Move(360, 3720, 2055, 285);
    Text1.SetText("Text1");

    Form_Load();
}

void Form1::PrintPosition() {
    for (int i = 0; i < 9; i++) Picture1(i).SetPicture(Picture2(Cells[i] + 1).GetPicture());
}

void Form1::doMove(Int32 m) {
    Cells[m] = SideToMove;
    SideToMove = static_cast<Int16>(-SideToMove);
}

void Form1::undoMove(Int32 m) {
    Cells[m] = 0;
    SideToMove = static_cast<Int16>(-SideToMove);
}

void Form1::ResetBoard() {
    for (int i = 0; i < 9; i++) Cells[i] = 0;
    SideToMove = 1;
}

// Lines through the centre first, then the rest through corner 0, then through corner 8.
Variant Form1::won() {
    const Int16* c = Cells;
    for (Int16 x = 1; x >= -1; x -= 2) {
        if (c[4] == x && ((c[0] == x && c[8] == x) || (c[1] == x && c[7] == x) ||
                          (c[2] == x && c[6] == x) || (c[3] == x && c[5] == x)))
            return WIN;
        if (c[0] == x && ((c[1] == x && c[2] == x) || (c[3] == x && c[6] == x))) return WIN;
        if (c[8] == x && ((c[7] == x && c[6] == x) || (c[5] == x && c[2] == x))) return WIN;
    }
    return Variant();
}

// Ties keep the lowest cell: every win scores the same, however far off.
Int32 Form1::RootSearch() {
    Int32 best = NO_SCORE;
    Int32 choice = 0;
    Int32 count = 0;
    for (Int32 m = 0; m <= 8; m++) {
        if (Cells[m] != 0) continue;
        count++;
        const Int32 v = -MiniMax(m);
        if (v > best) {
            best = v;
            choice = m;
        }
    }
    return count > 0 ? choice : NO_MOVE;
}

// Scored for the side that moves after m, to the end of the game.
Int32 Form1::MiniMax(Int32& m) {
    Nodes = Nodes + 1;
    Int32 best = NO_SCORE;
    doMove(m);
    if (won() == WIN) {
        best = -WIN;
    } else {
        Int32 count = 0;
        for (Int32 r = 0; r <= 8; r++) {
            if (Cells[r] != 0) continue;
            count++;
            const Int32 a = -MiniMax(r);
            best = Max(a, best);
        }
        if (count == 0) best = 0;
    }
    undoMove(m);
    return best;
}

Int32 Form1::Max(Int32 a, Int32 b) {
    return b >= a ? b : a;
}

void Form1::ComputersTurn() {
    if (won() == WIN) return;
    Nodes = 0;
    const Int32 m = RootSearch();
    Text1.SetText(QString::number(Nodes));
    if (m != NO_MOVE) doMove(m);
}

void Form1::Form_Load() {
    SideToMove = 1;
}

void Form1::Command1_Click() {
    ResetBoard();
    PrintPosition();
}

void Form1::Command2_Click() {
    ComputersTurn();
    PrintPosition();
}

// A click on a taken cell plays no move for the user, yet the computer still takes its turn
// for the side to move.
void Form1::Picture1_Click(Int16 Index) {
    if (won() != WIN && Cells[Index] == 0) doMove(Index);
    PrintPosition();
    ComputersTurn();
    PrintPosition();
}
