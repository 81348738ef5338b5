// The board's aids drawn in blocks of whole pixels, so that they look the same in every
// picture and on every system, without a font.
#include "gui/board_aids.h"

#include <algorithm>

#include "core/move.h"
#include "gui/game_status.h"
#include "gui/graphics.h"
#include "gui/quorl_window.h"
#include "record/game.h"

namespace {

// Rows of three units, top first; bit 2 is the left unit.
const int DIGITS[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

// The corner brackets' width: at least two pixels, so that they show beside the frame.
int MarkWidth(int frameWidth) {
    return std::max(2, frameWidth);
}

void DrawDigit(TDC& dc, int x, int y, int unit, int digit, const TBrush& brush) {
    for (int row = 0; row < 5; row++)
        for (int column = 0; column < 3; column++)
            if (DIGITS[digit][row] & (4 >> column))
                dc.FillRect(TRect(x + column * unit, y + row * unit, x + (column + 1) * unit,
                                  y + (row + 1) * unit),
                            brush);
}

}  // namespace

int NumberUnit(int squareSize) {
    return std::max(1, (squareSize + 10) / 24);
}

void DrawSquareNumber(TDC& dc, int x, int y, int squareSize, int frameWidth, int number,
                      TColor color) {
    if (number < 0 || number > 99 || squareSize <= 0) return;
    const int unit = NumberUnit(squareSize);
    const int inset = frameWidth + MarkWidth(frameWidth) + 1;
    const int left = x + inset;
    const int top = y + squareSize - inset - 5 * unit;
    const TBrush brush(color);
    if (number >= 10) {
        DrawDigit(dc, left, top, unit, number / 10, brush);
        DrawDigit(dc, left + 4 * unit, top, unit, number % 10, brush);
    } else {
        DrawDigit(dc, left, top, unit, number, brush);
    }
}

void DrawCornerMarks(TDC& dc, int x, int y, int squareSize, int frameWidth, TColor color) {
    if (squareSize <= 0) return;
    const int t = MarkWidth(frameWidth);
    const int arm = std::max(t + 2, squareSize / 4);
    const int left = x + frameWidth, top = y + frameWidth;
    const int right = x + squareSize - frameWidth, bottom = y + squareSize - frameWidth;
    const TBrush brush(color);
    // Along the top and bottom edges, then down and up the sides.
    dc.FillRect(TRect(left, top, left + arm, top + t), brush);
    dc.FillRect(TRect(right - arm, top, right, top + t), brush);
    dc.FillRect(TRect(left, bottom - t, left + arm, bottom), brush);
    dc.FillRect(TRect(right - arm, bottom - t, right, bottom), brush);
    dc.FillRect(TRect(left, top, left + t, top + arm), brush);
    dc.FillRect(TRect(right - t, top, right, top + arm), brush);
    dc.FillRect(TRect(left, bottom - arm, left + t, bottom), brush);
    dc.FillRect(TRect(right - t, bottom - arm, right, bottom), brush);
}

// The window's part: the toggles, and the last move's squares marked as the game goes.

void TQuorlWindow::MarkLastMove() {
    int from = 0, to = 0;
    if (ShowLastMove && GameRecord.position > 0) {
        const GameNode* n = GameRecord.head;
        for (int i = 0; i < GameRecord.position && n->next != nullptr; i++) n = n->next;
        if (n->move != nullptr) {
            from = n->move[0];
            to = MoveDestination(n->move);
        }
    }
    if (from == Driver.MarkedFrom && to == Driver.MarkedTo) return;
    const int squares[] = {Driver.MarkedFrom, Driver.MarkedTo, from, to};
    Driver.MarkedFrom = from;
    Driver.MarkedTo = to;
    TClientDC dc(*this);
    for (int s : squares) {
        if (!IsPlayableSquare(s)) continue;
        Driver.EraseSquare(dc, s);
        Driver.DrawPiece(s, dc, GameStatus.Board[s]);
    }
    DrawKeyFrames(dc);
}

void TQuorlWindow::CmViewSquareNumbers() {
    Driver.ShowNumbers = !Driver.ShowNumbers;
    Invalidate(true);
}

void TQuorlWindow::CeViewSquareNumbers(TCommandEnabler& ce) {
    ce.SetCheck(Driver.ShowNumbers ? TCommandEnabler::Checked : TCommandEnabler::Unchecked);
}

void TQuorlWindow::CmViewLastMove() {
    ShowLastMove = !ShowLastMove;
    MarkLastMove();
}

void TQuorlWindow::CeViewLastMove(TCommandEnabler& ce) {
    ce.SetCheck(ShowLastMove ? TCommandEnabler::Checked : TCommandEnabler::Unchecked);
}
