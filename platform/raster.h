#pragma once

#include <cstdint>

#include "platform/geometry.h"

// Pixel-exact drawing without antialiasing, so that a flood fill meets exactly the pixels
// an outline set. Works on any 32-bit surface of 0xffRRGGBB pixels; everything is clipped to
// the surface. The device contexts (dc.h) draw through these.
namespace raster {

struct TSurface {
    std::uint32_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;  // in pixels

    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    std::uint32_t Get(int x, int y) const { return bits[y * stride + x] & 0xffffff; }
    void Set(int x, int y, TColor c) {
        if (Contains(x, y)) bits[y * stride + x] = 0xff000000u | c.Rgb();
    }
};

struct TStroke {
    bool visible = true;  // false for a null pen
    TColor color;
    int width = 1;
};

struct TFill {
    bool visible = true;  // false for a hollow brush
    TColor color;
};

// Fills [left, right) x [top, bottom).
void FillRect(TSurface& s, const TRect& r, TColor color);

// The pixels from `from` towards `to`, the end point excluded.
void Line(TSurface& s, TPoint from, TPoint to, const TStroke& pen);

// A frame on the box [left, right - 1] x [top, bottom - 1], wider pens spreading to both
// sides, and the inside [left + 1, right - 2] x [top + 1, bottom - 2] filled.
void Rectangle(TSurface& s, const TRect& box, const TStroke& pen, const TFill& brush);

// The ellipse inscribed in [left, right - 1] x [top, bottom - 1], outline and inside.
void Ellipse(TSurface& s, const TRect& box, const TStroke& pen, const TFill& brush);

// Part of the outline of the ellipse inscribed in [left, right] x [top, bottom] (both edges
// included), counter-clockwise on screen from the ray through `start` to the ray through
// `end`. Equal rays draw the whole ellipse.
void Arc(TSurface& s, const TRect& box, TPoint start, TPoint end, const TStroke& pen);

enum class TFloodMode {
    Border,   // fill every pixel up to the border colour
    Surface,  // fill the pixels that have the given colour
};

// Four-connected fill from (x, y); false when nothing could be filled from there.
bool FloodFill(TSurface& s, int x, int y, TColor color, TFloodMode mode, TColor fill);

}  // namespace raster
