/*
 * Turns internal square numbers into rows, columns and pixels, and paints the board from them.
 * SetScale has to run before anything is drawn: it stores each playable square's top left corner,
 * which the drawing methods and the hit test then share. It takes InvertBoard into those corners,
 * so turning the board needs another SetScale, while ScreenRow and ScreenColumn follow the flag at
 * once. A square is repainted in layers: ground, marks, piece, number.
 */
#include "gui/graphics.h"

#include <algorithm>

#include "core/board.h"
#include "core/move.h"
#include "core/notation.h"
#include "gui/board_aids.h"
#include "gui/game_status.h"

namespace {

bool Playable(int s) {
    return IsPlayableSquare(s);
}

// 0..31 in order of the internal numbers, four squares per row.
int Index(int s) {
    // Each comparison skips one of the numbers 18, 27 and 36, which lie between pairs of rows.
    // Square 19 gives 19 - 10 - 1 = 8, the first of row 2; 44 gives 31. A skipped number would
    // share the next square's index, so s must be playable.
    return s - 10 - (s > 18) - (s > 27) - (s > 36);
}

}  // namespace

int BoardRow(int square) {
    return Index(square) / 4;
}

int BoardColumn(int square) {
    const int row = BoardRow(square);
    // Even rows use the columns 1, 3, 5, 7, odd rows 0, 2, 4, 6.
    return 2 * (Index(square) % 4) + (row % 2 == 0 ? 1 : 0);
}

int ScreenColumn(int square) {
    return GameStatus.InvertBoard ? 7 - BoardColumn(square) : BoardColumn(square);
}

int ScreenRow(int square) {
    return GameStatus.InvertBoard ? 7 - BoardRow(square) : BoardRow(square);
}

// Searches by the drawn position, so a light square or a row or column off the board matches
// nothing and gives 0; the arrow keys find the edge this way.
int SquareOnScreen(int row, int column) {
    for (int s = 10; s <= 44; s++)
        if (Playable(s) && ScreenRow(s) == row && ScreenColumn(s) == column) return s;
    return 0;
}

TGraphics::TGraphics()
    : OriginX(0),
      OriginY(0),
      SquareSize(0),
      DarkSquareColor(RGB(0, 128, 128)),
      BlackTopColor(RGB(255, 0, 0)),
      WhiteTopColor(RGB(192, 192, 192)),
      BlackSideColor(RGB(128, 0, 0)),
      WhiteSideColor(RGB(128, 128, 128)),
      CursorColor(RGB(255, 255, 0)),
      LiftedColor(RGB(255, 255, 255)),
      NumberColor(RGB(255, 255, 255)),
      MarkColor(RGB(255, 160, 0)),
      SquareX{},
      SquareY{} {}

void TGraphics::SetScale(int width, int height) {
    const int w = std::max(width, 200), h = std::max(height, 200);
    const int m = std::min(w, h);
    // A twentieth of the shorter side stays free at each edge. For 640 by 480 that is 24, so S =
    // 432 / 8 = 54 and the origin is (104, 24).
    const int S = (m - 2 * (m / 20)) / 8;
    SquareSize = S;
    OriginX = w / 2 - 4 * S;
    OriginY = h / 2 - 4 * S;
    for (int s = 10; s <= 44; s++) {
        if (!Playable(s)) continue;
        int c = BoardColumn(s), r = BoardRow(s);
        if (GameStatus.InvertBoard) {
            c = 7 - c;
            r = 7 - r;
        }
        SquareX[s] = OriginX + c * S;
        SquareY[s] = OriginY + r * S;
    }
}

void TGraphics::DrawBoard(TDC& dc) {
    const int x0 = OriginX, y0 = OriginY, S = SquareSize;

    dc.SelectObject(TPen(RGB(192, 192, 192), 2));
    // The white interior is what shows as the light squares; only the dark ones are filled later.
    dc.SelectObject(TBrush(TColor::White));
    dc.Rectangle(x0 - 3, y0 - 3, x0 + 8 * S + 4, y0 + 8 * S + 4);
    dc.RestorePen();
    dc.RestoreBrush();

    dc.SelectObject(TPen(DarkSquareColor, 1));
    for (int i = 0; i <= 8; i++) {
        dc.MoveTo(x0 + i * S, y0);
        dc.LineTo(x0 + i * S, y0 + 8 * S + 1);
        dc.MoveTo(x0, y0 + i * S);
        dc.LineTo(x0 + 8 * S, y0 + i * S);
    }
    const TBrush dark(DarkSquareColor);
    for (int s = 10; s <= 44; s++)
        if (Playable(s))
            dc.FillRect(TRect(SquareX[s], SquareY[s], SquareX[s] + S, SquareY[s] + S), dark);
    dc.RestorePen();
    for (int s : {MarkedFrom, MarkedTo}) DrawMarks(dc, s);

    for (int s = 10; s <= 44; s++)
        if (GameStatus.Board[s] < EMPTY) DrawPiece(s, dc, GameStatus.Board[s]);
    // DrawPiece has numbered the occupied squares already; this pass reaches the empty ones too.
    if (ShowNumbers)
        for (int s = 10; s <= 44; s++) DrawNumber(dc, s);
}

// Leaves the square without its piece, even if Board has one there; the caller draws it again
// afterwards.
void TGraphics::EraseSquare(TDC& dc, int square) {
    if (!Playable(square)) return;
    const int S = SquareSize;
    dc.FillRect(TRect(SquareX[square], SquareY[square], SquareX[square] + S, SquareY[square] + S),
                TBrush(DarkSquareColor));
    DrawMarks(dc, square);
    DrawNumber(dc, square);
}

void TGraphics::DrawMarks(TDC& dc, int square) {
    if (square == 0 || (square != MarkedFrom && square != MarkedTo) || !Playable(square)) return;
    DrawCornerMarks(dc, SquareX[square], SquareY[square], SquareSize, FrameWidth(), MarkColor);
}

void TGraphics::DrawNumber(TDC& dc, int square) {
    if (!ShowNumbers || !Playable(square)) return;
    DrawSquareNumber(dc, SquareX[square], SquareY[square], SquareSize, FrameWidth(),
                     PublicSquare(square), NumberColor);
}

void TGraphics::DrawPiece(int square, TDC& dc, int piece) {
    if (piece == EMPTY || !IsPiece(piece) || !Playable(square)) return;
    // Codes 0 and 1 are the kings, and odd codes are black.
    const bool king = piece <= 1;
    const bool black = piece % 2 == 1;
    const TColor top = black ? BlackTopColor : WhiteTopColor;
    const TColor side = black ? BlackSideColor : WhiteSideColor;

    const int S = SquareSize, X = SquareX[square], Y = SquareY[square];
    const int t = S / 3;
    const int W = S - t;
    const int H = t + t / 6;
    const int L = X + (S + 3) / 6;
    const int R = L + W;
    // A king starts higher to make room for its second band. With S = 54 its top is 4 pixels down,
    // a man's 9.
    const int T = king ? Y + (S + 5) / 14 : Y + (S + 1) / 6;

    dc.SelectObject(TBrush(top));
    dc.Ellipse(L, T, R, T + H);
    dc.RestoreBrush();

    dc.SelectObject(TBrush(side));
    const int M = T + H / 2;
    const int B1 = M + H / 2;
    // A band: the two side lines down from the middle, the lower half of an ellipse whose
    // top is at arcTop, and the fill between them.
    auto band = [&](int arcTop, int bottom) {
        dc.MoveTo(L, M);
        dc.LineTo(L, bottom);
        dc.MoveTo(R - 1, M);
        dc.LineTo(R - 1, bottom + 1);
        dc.Arc(L, arcTop, R, arcTop + H, L, bottom, R, bottom);
        // The fill spreads until it meets black, so the outline must be closed and drawn with a
        // black pen, or the side colour would run out over the board. It uses the selected brush,
        // hence the side brush above.
        dc.ExtFloodFill(TPoint(L + 2, bottom), TColor::Black, FLOODFILLBORDER);
    };
    band(M, B1);
    // The second band hangs from the first one's lower arc, so it has to come after it.
    if (king) band(B1, B1 + H / 2);
    dc.RestoreBrush();
    DrawNumber(dc, square);
}

// With S = 54 this is 59 / 14 - 1 = 3, one less than the king's gap of 4; tiny squares still get
// 1.
int TGraphics::FrameWidth() const {
    // A king leaves a fourteenth of the square free above it, the pieces a sixth at the sides.
    return std::max(1, (SquareSize + 5) / 14 - 1);
}

void TGraphics::DrawFrame(TDC& dc, int square, TColor color) {
    if (!Playable(square)) return;
    const int S = SquareSize, X = SquareX[square], Y = SquareY[square];
    const int w = FrameWidth(), in = 0;
    const TBrush brush(color);
    dc.FillRect(TRect(X + in, Y + in, X + S - in, Y + in + w), brush);
    dc.FillRect(TRect(X + in, Y + S - in - w, X + S - in, Y + S - in), brush);
    dc.FillRect(TRect(X + in, Y + in, X + in + w, Y + S - in), brush);
    dc.FillRect(TRect(X + S - in - w, Y + in, X + S - in, Y + S - in), brush);
}

// A point inside a light square lies in no zone.
bool TGraphics::IsInZone(TPoint point, int square) {
    if (!Playable(square)) return false;
    const int S = SquareSize;
    return SquareX[square] <= point.x && point.x <= SquareX[square] + S &&
           SquareY[square] <= point.y && point.y <= SquareY[square] + S;
}
