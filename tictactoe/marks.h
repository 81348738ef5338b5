#pragma once

#include <QPixmap>

// The two marks, drawn at start-up to fill a square cell of size pixels, on a transparent
// ground so that the cell's colour shows around them.
QPixmap DrawCross(int size);
QPixmap DrawRing(int size);
