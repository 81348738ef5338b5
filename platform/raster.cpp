/*
 * Turns lines, boxes, ellipses, arcs and fills into single pixels of a surface. Lines and curves
 * end in Plot, which stamps the pen at each pixel; ellipses and arcs first build a TOutline mask
 * and then scan it, so both choose their pixels by the same rule. Rectangles are made of FillRect
 * calls. FloodFill reads back what is already on the surface, so outlines have to be drawn before
 * the fill they are meant to stop.
 */
#include "platform/raster.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace raster {

namespace {

// Lower (or right) sample of a symmetric curve; the other side is its mirror image, so the
// outline comes out exactly symmetric.
int RoundHalfUp(double v) {
    return int(std::floor(v + 0.5));
}

// Stamps a square of width x width pixels. The division truncates, so width 3 covers offsets -1 to
// 1 and width 2 covers -1 to 0: even pens lean to the left and top.
void Plot(TSurface& s, int x, int y, const TStroke& pen) {
    if (pen.width <= 1) {
        s.Set(x, y, pen.color);
        return;
    }
    const int from = -pen.width / 2;
    for (int dy = from; dy < from + pen.width; dy++)
        for (int dx = from; dx < from + pen.width; dx++) s.Set(x + dx, y + dy, pen.color);
}

// The outline of the ellipse inscribed in the inclusive box [x0, x1] x [y0, y1], as a mask of
// (x1 - x0 + 1) x (y1 - y0 + 1). Columns and rows are both sampled, which keeps the outline
// 8-connected where it is steep and where it is flat alike.
struct TOutline {
    int x0, y0, w, h;
    std::vector<char> mask;

    TOutline(int ax0, int ay0, int ax1, int ay1)
        : x0(ax0), y0(ay0), w(ax1 - ax0 + 1), h(ay1 - ay0 + 1), mask(std::size_t(w) * h, 0) {
        const double cx = (ax0 + ax1) / 2.0, cy = (ay0 + ay1) / 2.0;
        const double a = (ax1 - ax0) / 2.0, b = (ay1 - ay0) / 2.0;
        // Also keeps the divisions by a and b below from dividing by zero.
        if (a <= 0 || b <= 0) {  // a line: the whole box
            std::fill(mask.begin(), mask.end(), 1);
            return;
        }
        // For a box of 0 to 4 both ways, the centre and both radii are 2. Column 1 gives t = -0.5
        // and d = 1.73, so the lower pixel is row 4 and its mirror is row 0 + 4 - 4 = 0.
        for (int x = ax0; x <= ax1; x++) {
            const double t = (x - cx) / a;
            // Rounding could push 1 - t * t slightly below zero at the ends, which would make the
            // root NaN.
            const double d = b * std::sqrt(std::max(0.0, 1 - t * t));
            const int lower = std::clamp(RoundHalfUp(cy + d), ay0, ay1);
            Mark(x, lower);
            Mark(x, ay0 + ay1 - lower);
        }
        for (int y = ay0; y <= ay1; y++) {
            const double t = (y - cy) / b;
            const double d = a * std::sqrt(std::max(0.0, 1 - t * t));
            const int right = std::clamp(RoundHalfUp(cx + d), ax0, ax1);
            Mark(right, y);
            Mark(ax0 + ax1 - right, y);
        }
    }
    // No bounds check: callers must stay within the box given to the constructor.
    void Mark(int x, int y) { mask[std::size_t(y - y0) * w + (x - x0)] = 1; }
    bool At(int x, int y) const { return mask[std::size_t(y - y0) * w + (x - x0)] != 0; }
};

}  // namespace

// Clips the ranges first because it writes to the bits directly, not through Set. An inverted
// rectangle runs no loop and draws nothing.
void FillRect(TSurface& s, const TRect& r, TColor color) {
    const int l = std::max(r.left, 0), t = std::max(r.top, 0);
    const int rr = std::min(r.right, s.width), b = std::min(r.bottom, s.height);
    for (int y = t; y < b; y++)
        for (int x = l; x < rr; x++) s.bits[y * s.stride + x] = 0xff000000u | color.Rgb();
}

// Bresenham's method: err weighs the two axes against each other, and one pass may step along
// both. From (0, 0) to (3, 1) it plots (0, 0), (1, 0) and (2, 1). Equal end points draw nothing.
void Line(TSurface& s, TPoint from, TPoint to, const TStroke& pen) {
    if (!pen.visible) return;
    int x = from.x, y = from.y;
    const int dx = std::abs(to.x - x), dy = -std::abs(to.y - y);
    const int sx = x < to.x ? 1 : -1, sy = y < to.y ? 1 : -1;
    int err = dx + dy;
    while (x != to.x || y != to.y) {
        Plot(s, x, y, pen);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void Rectangle(TSurface& s, const TRect& box, const TStroke& pen, const TFill& brush) {
    if (box.IsEmpty()) return;
    if (brush.visible)
        FillRect(s, TRect(box.left + 1, box.top + 1, box.right - 1, box.bottom - 1), brush.color);
    if (!pen.visible) return;
    const int w = std::max(pen.width, 1);
    // A band of w pixels on each edge, centred on the 1-pixel frame.
    const int l0 = box.left - w / 2, t0 = box.top - w / 2;
    // With left 10, right 20 and w = 3 the side bands cover 9 to 11 and 18 to 20, centred on the
    // frame columns 10 and 19. An even width gets its extra pixel outside.
    const int r1 = box.right - 1 + w / 2, b1 = box.bottom - 1 + w / 2;
    FillRect(s, TRect(l0, t0, r1 + 1, t0 + w), pen.color);
    FillRect(s, TRect(l0, b1 - w + 1, r1 + 1, b1 + 1), pen.color);
    FillRect(s, TRect(l0, t0, l0 + w, b1 + 1), pen.color);
    FillRect(s, TRect(r1 - w + 1, t0, r1 + 1, b1 + 1), pen.color);
}

void Ellipse(TSurface& s, const TRect& box, const TStroke& pen, const TFill& brush) {
    if (box.IsEmpty()) return;
    const TOutline o(box.left, box.top, box.right - 1, box.bottom - 1);
    if (brush.visible) {
        // The outline is convex: each row meets it in a left and a right run.
        for (int y = box.top; y < box.bottom; y++) {
            // Moves a past the left run and b before the right one. In a top row that is a single
            // run they cross, so nothing is filled. The pen is drawn afterwards, letting a wide
            // one cover the edge of the fill.
            int a = box.left;
            while (a < box.right && !o.At(a, y)) a++;
            while (a < box.right && o.At(a, y)) a++;
            int b = box.right - 1;
            while (b >= box.left && !o.At(b, y)) b--;
            while (b >= box.left && o.At(b, y)) b--;
            for (int x = a; x <= b; x++) s.Set(x, y, brush.color);
        }
    }
    if (!pen.visible) return;
    for (int y = box.top; y < box.bottom; y++)
        for (int x = box.left; x < box.right; x++)
            if (o.At(x, y)) Plot(s, x, y, pen);
}

void Arc(TSurface& s, const TRect& box, TPoint start, TPoint end, const TStroke& pen) {
    if (!pen.visible || box.right < box.left || box.bottom < box.top) return;
    const TOutline o(box.left, box.top, box.right, box.bottom);
    const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
    constexpr double kTurn = 2 * std::numbers::pi;
    constexpr double kEps = 1e-9;
    // Angles as seen on screen, counter-clockwise from the positive x axis.
    auto angle = [&](double x, double y) {
        // Surface y grows downwards, so it is subtracted from cy to make angles grow
        // counter-clockwise.
        const double t = std::atan2(cy - y, x - cx);
        return t < 0 ? t + kTurn : t;
    };
    // Counter-clockwise distance from origin to t, in [0, kTurn). In degrees, from 350 to 10 gives
    // -340, which wraps to 20.
    auto from = [&](double t, double origin) {
        double d = t - origin;
        if (d < 0) d += kTurn;
        if (d >= kTurn - kEps) d = 0;  // the start ray itself
        return d;
    };
    const double a0 = angle(start.x, start.y);
    double span = from(angle(end.x, end.y), a0);
    // Equal rays give a distance of zero, which here has to mean a full turn.
    if (span <= kEps) span = kTurn;
    for (int y = box.top; y <= box.bottom; y++)
        for (int x = box.left; x <= box.right; x++)
            if (o.At(x, y) && from(angle(x, y), a0) <= span + kEps) Plot(s, x, y, pen);
}

bool FloodFill(TSurface& s, int x, int y, TColor color, TFloodMode mode, TColor fill) {
    if (!s.Contains(x, y)) return false;
    // Get drops the top byte of a pixel, so the comparison looks at colour alone.
    const std::uint32_t key = color.Rgb();
    auto fillable = [&](int px, int py) {
        const std::uint32_t p = s.Get(px, py);
        return mode == TFloodMode::Border ? p != key : p == key;
    };
    if (!fillable(x, y)) return false;
    // Needed because a painted pixel can still count as fillable, as when a Border fill uses a
    // colour other than the border's; without the marks the loop would not end.
    std::vector<char> seen(std::size_t(s.width) * s.height, 0);
    std::vector<TPoint> stack{TPoint(x, y)};
    seen[std::size_t(y) * s.width + x] = 1;
    while (!stack.empty()) {
        const TPoint p = stack.back();
        stack.pop_back();
        s.Set(p.x, p.y, fill);
        const TPoint next[4] = {{p.x + 1, p.y}, {p.x - 1, p.y}, {p.x, p.y + 1}, {p.x, p.y - 1}};
        for (const TPoint& n : next) {
            if (!s.Contains(n.x, n.y)) continue;
            char& mark = seen[std::size_t(n.y) * s.width + n.x];
            if (mark || !fillable(n.x, n.y)) continue;
            // Marked when pushed rather than when popped, so a pixel enters the stack at most once
            // and the stack cannot outgrow the surface.
            mark = 1;
            stack.push_back(n);
        }
    }
    return true;
}

}  // namespace raster
