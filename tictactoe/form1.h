#pragma once

#include "tictactoe/forms/commandbutton.h"
#include "tictactoe/forms/controlarray.h"
#include "tictactoe/forms/form.h"
#include "tictactoe/forms/picturebox.h"
#include "tictactoe/forms/textbox.h"
#include "tictactoe/forms/values.h"

using forms::Int16;
using forms::Int32;
using forms::Variant;

// The tic-tac-toe window: nine cells to click, "New Game" and "Go !", and a text box that
// shows how many positions the last search visited. The computer plays by a full minimax
// search of the remaining game, on the window's thread.
class Form1 : public forms::Form {
  public:
    // dpi 0 takes the screen's.
    explicit Form1(double dpi = 0);

    // Controls. The cells live inside container1, whose colour shows between them as the
    // grid; Picture2 is the store of cell pictures, out of view to the right.
    forms::PictureBox container1;
    forms::ControlArray<forms::PictureBox> Picture1;
    forms::ControlArray<forms::PictureBox> Picture2;
    forms::CommandButton Command1;
    forms::CommandButton Command2;
    forms::TextBox Text1;

    // The board: 0 empty, 1 a mark of the side that moves first, -1 one of the other side.
    Int16 Cells[9] = {};
    Int16 SideToMove = 0;
    Int32 Nodes = 0;  // MiniMax calls of the current or last search

    void PrintPosition();
    void doMove(Int32 m);
    void undoMove(Int32 m);
    void ResetBoard();
    Variant won();  // 1000 or empty
    Int32 RootSearch();
    Int32 MiniMax(Int32& m);
    Int32 Max(Int32 a, Int32 b);

    void Form_Load();
    void Command1_Click();
    void Command2_Click();
    void Picture1_Click(Int16 Index);

  private:
    void ComputersTurn();
};
