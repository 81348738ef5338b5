#pragma once

#include "platform/dc.h"

// What the board may show besides the pieces: the squares' numbers and a mark on the squares
// of the last move. Drawn in squares of a given place and size, clear of the keyboard's frame
// (frameWidth wide at the edge). The window's toggles of them, and the marking of the last move
// as the record changes, are its members in board_aids.cpp.

// Units of the number's digits for a square's size; a digit is 3 × 5 units.
int NumberUnit(int squareSize);
// The public number in the square's lower left corner, over whatever is there.
void DrawSquareNumber(TDC& dc, int x, int y, int squareSize, int frameWidth, int number,
                      TColor color);
// A bracket in each corner of the square.
void DrawCornerMarks(TDC& dc, int x, int y, int squareSize, int frameWidth, TColor color);
