#pragma once

#include "dc.h"
#include "geometry.h"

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
    // Both edges included, so a point on a shared corner lies on both squares.
    bool IsInZone(TPoint point, int square);

    int OriginX;
    int OriginY;
    int SquareSize;
    TColor DarkSquareColor;
    TColor BlackTopColor;
    TColor WhiteTopColor;
    TColor BlackSideColor;
    TColor WhiteSideColor;
    int SquareX[45];
    int SquareY[45];
};

// Board column (0 left .. 7 right) and row (0 top .. 7 bottom) of a playable square on the
// normal board.
int BoardColumn(int square);
int BoardRow(int square);

extern TGraphics Driver;
