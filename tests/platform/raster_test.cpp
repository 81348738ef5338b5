/*
 * Draws lines, rectangles, ellipses, arcs and flood fills into a small pixel buffer in memory and
 * checks exactly which pixels changed. Each test builds a TestSurface, which is filled with a
 * background colour and surrounded by a margin of guard words, then draws with pens and brushes
 * made by the small helpers. Results are read back pixel by pixel or as the set of pixels of one
 * colour, so the order of drawing doesn't matter. The tests that draw beyond the edges finish by
 * checking that the margin still holds its guard value.
 */
#include "platform/raster.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace {

constexpr TColor kBack(10, 20, 30);
constexpr TColor kInk(0, 0, 0);
constexpr TColor kPaint(200, 100, 50);
// Fills the whole buffer before the surface is painted, so a margin word with another value has
// been written to.
constexpr std::uint32_t kGuard = 0xff123456;

// A surface inside a larger buffer whose margin must never be written.
struct TestSurface {
    static constexpr int kMargin = 8;
    // These stand before memory because members are initialised in the order of their declaration,
    // and the size of memory is computed from stride.
    int w, h, stride;
    // The surface's bits point into this vector, so it must not be resized once the constructor
    // has run.
    std::vector<std::uint32_t> memory;
    raster::TSurface s;

    TestSurface(int width, int height)
        : w(width),
          h(height),
          stride(width + 2 * kMargin),
          memory(std::size_t(stride) * (height + 2 * kMargin), kGuard) {
        // Skips the top margin rows and then the left margin, so that pixel (0, 0) is the first
        // one inside. With a width of 10 the stride is 26 and the offset is 8 * 26 + 8 = 216.
        s.bits = memory.data() + kMargin * stride + kMargin;
        s.width = w;
        s.height = h;
        s.stride = stride;
        raster::FillRect(s, TRect(0, 0, w, h), kBack);
    }
    TColor At(int x, int y) const { return TColor::FromRgb(s.Get(x, y)); }
    // Walks the whole buffer, margins included, and skips the words that belong to the surface,
    // since drawing may change those.
    bool GuardsIntact() const {
        for (int y = 0; y < h + 2 * kMargin; y++)
            for (int x = 0; x < stride; x++) {
                const bool inside =
                    x >= kMargin && x < kMargin + w && y >= kMargin && y < kMargin + h;
                if (!inside && memory[std::size_t(y) * stride + x] != kGuard) return false;
            }
        return true;
    }
    // Looks only inside the surface; writes into the margin are found by GuardsIntact instead.
    std::set<std::pair<int, int>> Pixels(TColor c) const {
        std::set<std::pair<int, int>> out;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                if (At(x, y) == c) out.insert({x, y});
        return out;
    }
};

raster::TStroke Pen(TColor c, int width = 1) {
    raster::TStroke p;
    p.color = c;
    p.width = width;
    return p;
}

raster::TFill Brush(TColor c) {
    raster::TFill b;
    b.color = c;
    return b;
}

// For outlines alone: the pixels inside keep their background, which the leak checks rely on.
raster::TFill Hollow() {
    raster::TFill b;
    b.visible = false;
    return b;
}

TEST(Raster, LinesLeaveTheirEndPointUndrawn) {
    struct Case {
        TPoint from, to;
        std::set<std::pair<int, int>> pixels;
    };
    // Which end is left out depends on the direction: from x 2 to 6 the pixels are 2 to 5, but
    // from 6 to 3 they are 6, 5 and 4. A line that ends where it starts draws nothing.
    const Case cases[] = {
        {{2, 5}, {6, 5}, {{2, 5}, {3, 5}, {4, 5}, {5, 5}}},
        {{3, 1}, {3, 4}, {{3, 1}, {3, 2}, {3, 3}}},
        {{6, 5}, {3, 5}, {{6, 5}, {5, 5}, {4, 5}}},
        {{1, 1}, {4, 4}, {{1, 1}, {2, 2}, {3, 3}}},
        {{4, 4}, {4, 4}, {}},
    };
    for (const Case& c : cases) {
        TestSurface t(10, 10);
        raster::Line(t.s, c.from, c.to, Pen(kInk));
        EXPECT_EQ(t.Pixels(kInk), c.pixels) << c.from.x << "," << c.from.y;
    }
}

TEST(Raster, FillRectExcludesRightAndBottomAndClips) {
    TestSurface t(10, 8);
    // Covers x 2 to 4 and y 3 to 4, six pixels. The larger rectangle further down is cut to the
    // surface, which leaves 10 * 8 = 80.
    raster::FillRect(t.s, TRect(2, 3, 5, 5), kPaint);
    EXPECT_EQ(t.Pixels(kPaint),
              (std::set<std::pair<int, int>>{{2, 3}, {3, 3}, {4, 3}, {2, 4}, {3, 4}, {4, 4}}));
    raster::FillRect(t.s, TRect(-5, -5, 100, 100), kInk);
    EXPECT_EQ(t.Pixels(kInk).size(), 80u);
    EXPECT_TRUE(t.GuardsIntact());
}

TEST(Raster, RectanglePenBandsSpreadToBothSidesOfTheFrame) {
    // Box (4, 4)-(14, 12): the 1-pixel frame is at x 4 and 13, y 4 and 11.
    struct Case {
        int width;
        int leftOuter, leftInner, rightInner, rightOuter;
    };
    // A width of 2 adds its second pixel on the outer side, giving x 3 to 4 and 13 to 14. A width
    // of 3 adds one on both sides, giving 3 to 5 and 12 to 14.
    const Case cases[] = {{1, 4, 4, 13, 13}, {2, 3, 4, 13, 14}, {3, 3, 5, 12, 14}};
    for (const Case& c : cases) {
        TestSurface t(20, 20);
        raster::Rectangle(t.s, TRect(4, 4, 14, 12), Pen(kInk, c.width), Brush(kPaint));
        // A row well away from the top and bottom bands, so that it crosses only the left and
        // right ones.
        const int y = 8;
        EXPECT_EQ(t.At(c.leftOuter - 1, y), kBack) << c.width;
        for (int x = c.leftOuter; x <= c.leftInner; x++) EXPECT_EQ(t.At(x, y), kInk) << c.width;
        for (int x = c.rightInner; x <= c.rightOuter; x++) EXPECT_EQ(t.At(x, y), kInk) << c.width;
        EXPECT_EQ(t.At(c.rightOuter + 1, y), kBack) << c.width;
        if (c.width == 1) {
            EXPECT_EQ(t.At(5, 5), kPaint);  // the inside begins next to the frame
            EXPECT_EQ(t.At(12, 10), kPaint);
            EXPECT_EQ(t.At(8, 11), kInk);
            EXPECT_EQ(t.At(8, 12), kBack);
        }
    }
}

TEST(Raster, EllipseIsSymmetricClosedAndInsideItsBox) {
    // Even and odd sizes are mixed because their centres fall between pixels or on one. The
    // smallest box is a single pixel, and the last is 29 wide but only 5 high.
    const TRect boxes[] = {{3, 3, 25, 15}, {3, 3, 26, 16}, {2, 2, 42, 42}, {5, 5, 10, 8},
                           {5, 5, 8, 6},   {5, 5, 6, 6},   {1, 4, 30, 9}};
    for (const TRect& b : boxes) {
        TestSurface t(50, 50);
        raster::Ellipse(t.s, b, Pen(kInk), Hollow());
        const auto ink = t.Pixels(kInk);
        ASSERT_FALSE(ink.empty());
        for (auto [x, y] : ink) {
            EXPECT_GE(x, b.left);
            EXPECT_LT(x, b.right);
            EXPECT_GE(y, b.top);
            EXPECT_LT(y, b.bottom);
            // The right edge is excluded, so the mirror of x is left + right - 1 - x. In the first
            // box x 3 pairs with 3 + 25 - 1 - 3 = 24, the last column.
            EXPECT_TRUE(ink.count({b.left + b.right - 1 - x, y})) << "mirror of " << x;
            EXPECT_TRUE(ink.count({x, b.top + b.bottom - 1 - y})) << "mirror of " << y;
        }
        // Touches every side of the box.
        EXPECT_TRUE(t.At(b.left, (b.top + b.bottom - 1) / 2) == kInk);
        EXPECT_TRUE(t.At((b.left + b.right - 1) / 2, b.top) == kInk);
        // Closed: a fill from outside never gets in, so a filled copy has the same outside.
        if (b.Width() >= 5 && b.Height() >= 5) {
            // The corner (0, 0) lies outside every box. The fill spreads until it meets ink, so a
            // gap in the outline would let it reach the centre, which must still have the
            // background colour.
            raster::FloodFill(t.s, 0, 0, kInk, raster::TFloodMode::Border, kPaint);
            const int cx = (b.left + b.right - 1) / 2, cy = (b.top + b.bottom - 1) / 2;
            EXPECT_EQ(t.At(cx, cy), kBack) << "leak into box " << b.left << "," << b.top;
        }
    }
}

TEST(Raster, EllipseFillsExactlyWithinItsOutline) {
    TestSurface t(40, 30);
    raster::Ellipse(t.s, TRect(4, 4, 26, 16), Pen(kInk), Brush(kPaint));
    // Every painted pixel has outline or paint between it and the box edge on its row.
    for (int y = 4; y < 16; y++) {
        bool seenInk = false;
        for (int x = 0; x < 40; x++) {
            if (t.At(x, y) == kInk) seenInk = true;
            if (t.At(x, y) == kPaint) {
                EXPECT_TRUE(seenInk) << x << "," << y;
            }
        }
    }
    // The first point is near the middle of the box. The other two are one pixel outside its left
    // and right sides, as the box covers x 4 to 25.
    EXPECT_EQ(t.At(14, 10), kPaint);
    EXPECT_EQ(t.At(3, 10), kBack);
    EXPECT_EQ(t.At(26, 10), kBack);
}

TEST(Raster, ArcRunsCounterClockwiseAndIncludesTheRightAndBottomEdges) {
    // Ellipse in [4, 26] x [10, 22], centre (15, 16).
    const TRect box(4, 10, 26, 22);
    struct Case {
        TPoint start, end;
        bool upper, lower;
    };
    // The start and end points give rays from the centre, and y grows downwards. Going
    // counter-clockwise as seen on screen, the arc from the left point to the right one therefore
    // passes through the bottom.
    const Case cases[] = {
        {{4, 16}, {26, 16}, false, true},  // left to right: the lower half
        {{26, 16}, {4, 16}, true, false},  // right to left: the upper half
        {{4, 16}, {4, 16}, true, true},    // one ray: the whole ellipse
    };
    for (const Case& c : cases) {
        TestSurface t(40, 40);
        raster::Arc(t.s, box, c.start, c.end, Pen(kInk));
        const auto ink = t.Pixels(kInk);
        bool upper = false, lower = false;
        for (auto [x, y] : ink) {
            EXPECT_GE(x, 4);
            EXPECT_LE(x, 26);
            EXPECT_GE(y, 10);
            EXPECT_LE(y, 22);
            // Row 16 counts for neither half, because the end points lie on it whichever half is
            // drawn.
            if (y < 16) upper = true;
            if (y > 16) lower = true;
        }
        EXPECT_EQ(upper, c.upper);
        EXPECT_EQ(lower, c.lower);
        EXPECT_EQ(t.At(4, 16), kInk);  // the end points lie on the arc
        EXPECT_EQ(t.At(26, 16), kInk);
        if (c.lower) {
            // Row 22 is the box's own bottom value. An arc includes it, unlike the ellipse, which
            // stops one pixel short.
            EXPECT_EQ(t.At(15, 22), kInk);
        }
        if (c.upper) {
            EXPECT_EQ(t.At(15, 10), kInk);
        }
    }
}

TEST(Raster, FloodFillIsFourConnectedAndKeepsToItsRegion) {
    TestSurface t(12, 12);
    // A closed square of ink around (2..8, 2..8) with a diagonal-only gap at one corner.
    raster::Rectangle(t.s, TRect(2, 2, 9, 9), Pen(kInk), Hollow());
    // Its neighbours (7, 8) and (8, 7) are still ink, so the inside at (7, 7) touches this pixel
    // only across a corner. A fill that also went diagonally would leak out here and reach (0, 0).
    t.s.Set(8, 8, kBack);  // the corner pixel: outside and inside touch only diagonally
    EXPECT_TRUE(raster::FloodFill(t.s, 5, 5, kInk, raster::TFloodMode::Border, kPaint));
    EXPECT_EQ(t.At(5, 5), kPaint);
    EXPECT_EQ(t.At(7, 7), kPaint);
    EXPECT_EQ(t.At(8, 8), kBack);
    EXPECT_EQ(t.At(0, 0), kBack);
    EXPECT_EQ(t.At(11, 11), kBack);

    // The seed on the border colour, or off the surface, fills nothing.
    EXPECT_FALSE(raster::FloodFill(t.s, 2, 2, kInk, raster::TFloodMode::Border, kPaint));
    EXPECT_FALSE(raster::FloodFill(t.s, -1, 3, kInk, raster::TFloodMode::Border, kPaint));
    EXPECT_FALSE(raster::FloodFill(t.s, 3, 12, kInk, raster::TFloodMode::Border, kPaint));

    // Surface mode takes only the pixels of the given colour: here the outside.
    const TColor other(1, 2, 3);
    // The opened corner at (8, 8) joins the outside through (9, 8), so it is filled as well.
    // Inside, the earlier fill left no background colour, so a seed at (5, 5) then finds nothing
    // to take and returns false.
    EXPECT_TRUE(raster::FloodFill(t.s, 0, 0, kBack, raster::TFloodMode::Surface, other));
    EXPECT_EQ(t.At(11, 0), other);
    EXPECT_EQ(t.At(8, 8), other);  // reached from outside
    EXPECT_EQ(t.At(5, 5), kPaint);
    EXPECT_EQ(t.At(2, 5), kInk);
    EXPECT_FALSE(raster::FloodFill(t.s, 5, 5, kBack, raster::TFloodMode::Surface, other));
    EXPECT_TRUE(t.GuardsIntact());
}

TEST(Raster, ShapesReachingPastTheEdgesAreClipped) {
    TestSurface t(16, 16);
    raster::Rectangle(t.s, TRect(-10, -10, 30, 30), Pen(kInk, 3), Brush(kPaint));
    raster::Ellipse(t.s, TRect(-20, 5, 40, 60), Pen(kInk, 2), Brush(kPaint));
    // Runs along the lower half, from the left side to the right, with both ends outside the
    // surface.
    raster::Arc(t.s, TRect(-8, -8, 30, 30), TPoint(-8, 11), TPoint(30, 11), Pen(kInk, 4));
    // The line has y = x + 10, so it crosses the surface from about (0, 10) to (5, 15) and is cut
    // at both ends. No colours are checked in this test, only that the margin is untouched.
    raster::Line(t.s, TPoint(-50, -40), TPoint(60, 70), Pen(kInk, 3));
    raster::FloodFill(t.s, 8, 8, kInk, raster::TFloodMode::Border, kBack);
    EXPECT_TRUE(t.GuardsIntact());
}

}  // namespace
