#pragma once

#include <cstdint>

// Plain values shared by the window layer and its users: points, sizes, rectangles, colours.
struct TPoint {
    int x = 0;
    int y = 0;
    constexpr TPoint() = default;
    constexpr TPoint(int x_, int y_) : x(x_), y(y_) {}
    constexpr bool operator==(const TPoint&) const = default;
};

struct TSize {
    int cx = 0;
    int cy = 0;
    constexpr TSize() = default;
    constexpr TSize(int cx_, int cy_) : cx(cx_), cy(cy_) {}
    constexpr bool operator==(const TSize&) const = default;
};

// Right and bottom are outside the rectangle, as everywhere in the layer's drawing calls.
struct TRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    constexpr TRect() = default;
    constexpr TRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
    constexpr bool operator==(const TRect&) const = default;
};

class TColor {
  public:
    constexpr TColor() = default;
    constexpr TColor(int r, int g, int b)
        : value_(std::uint32_t(r & 0xff) << 16 | std::uint32_t(g & 0xff) << 8 |
                 std::uint32_t(b & 0xff)) {}
    constexpr int Red() const { return int(value_ >> 16 & 0xff); }
    constexpr int Green() const { return int(value_ >> 8 & 0xff); }
    constexpr int Blue() const { return int(value_ & 0xff); }
    // 0x00RRGGBB, the layout of the back buffer's pixels without their alpha byte.
    constexpr std::uint32_t Rgb() const { return value_; }
    static constexpr TColor FromRgb(std::uint32_t rgb) {
        return TColor(int(rgb >> 16 & 0xff), int(rgb >> 8 & 0xff), int(rgb & 0xff));
    }
    constexpr bool operator==(const TColor&) const = default;

    static const TColor Black;
    static const TColor White;

  private:
    std::uint32_t value_ = 0;
};

inline constexpr TColor TColor::Black{0, 0, 0};
inline constexpr TColor TColor::White{255, 255, 255};

constexpr TColor RGB(int r, int g, int b) {
    return TColor(r, g, b);
}
