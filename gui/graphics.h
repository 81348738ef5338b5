#pragma once

#include "platform/dc.h"
#include "platform/geometry.h"

// Draws the board and its pieces, scaled to the window and turned on request, and tells
// which square a point lies on. Reads Board and InvertBoard of GameStatus.
class TGraphics {
  public:
    TGraphics();

    void SetScale(int width, int height);
    void DrawBoard(TDC& dc);
    // Draws over whatever the square shows; nothing for EMPTY.
    void DrawPiece(int square, TDC& dc, int piece);
    void EraseSquare(TDC& dc, int square);
    // The keyboard's frame around a square, inside its edge and clear of the piece;
    // EraseSquare takes it away.
    void DrawFrame(TDC& dc, int square, TColor color);
    int FrameWidth() const;
    // Both edges included, so a point on a shared corner lies on both squares.
    bool IsInZone(TPoint point, int square);

    // The aids, off when the drawing object is made: the squares' numbers over every square
    // and piece, and corner marks under the pieces of the two squares given (0: none).
    // EraseSquare, DrawPiece and DrawBoard draw them.
    bool ShowNumbers = false;
    int MarkedFrom = 0;
    int MarkedTo = 0;

    int OriginX;
    int OriginY;
    int SquareSize;
    TColor DarkSquareColor;
    TColor BlackTopColor;
    TColor WhiteTopColor;
    TColor BlackSideColor;
    TColor WhiteSideColor;
    TColor CursorColor;
    TColor LiftedColor;
    TColor NumberColor;
    TColor MarkColor;
    int SquareX[45];
    int SquareY[45];

  private:
    void DrawMarks(TDC& dc, int square);
    void DrawNumber(TDC& dc, int square);
};

// Board column (0 left .. 7 right) and row (0 top .. 7 bottom) of a playable square on the
// normal board.
int BoardColumn(int square);
int BoardRow(int square);

// The same on the board as drawn, turned when InvertBoard is on; the playable square at a row
// and column as drawn, or 0.
int ScreenColumn(int square);
int ScreenRow(int square);
int SquareOnScreen(int row, int column);

extern TGraphics Driver;
