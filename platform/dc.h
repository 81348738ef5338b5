#pragma once

#include <memory>

#include "platform/geometry.h"

class QImage;
class TBackBuffer;

// Pen styles and flood-fill kinds, with the classic values.
enum { PS_SOLID = 0, PS_NULL = 5 };
enum { FLOODFILLBORDER = 0, FLOODFILLSURFACE = 1 };

class TPen {
  public:
    explicit TPen(TColor color, int width = 1, int style = PS_SOLID)
        : color_(color), width_(width < 1 ? 1 : width), style_(style) {}
    TColor GetColor() const { return color_; }
    int GetWidth() const { return width_; }
    int GetStyle() const { return style_; }

  private:
    TColor color_;
    int width_;
    int style_;
};

class TBrush {
  public:
    explicit TBrush(TColor color) : color_(color) {}
    static TBrush Hollow() {
        TBrush b(TColor::White);
        b.hollow_ = true;
        return b;
    }
    TColor GetColor() const { return color_; }
    bool IsHollow() const { return hollow_; }

  private:
    TColor color_;
    bool hollow_ = false;
};

// A device context: draws on a window's back buffer (or a memory picture) without
// antialiasing, with a current pen, brush and position. Its own pen is black and 1 pixel
// wide, its own brush white; Restore puts them back after others were selected. Every call is
// safe from any thread; the window shows what was drawn at its next paint, which drawing
// requests by itself.
class TDC {
  public:
    virtual ~TDC();
    TDC(const TDC&) = delete;
    TDC& operator=(const TDC&) = delete;

    void SelectObject(const TPen& pen);
    void SelectObject(const TBrush& brush);
    void RestorePen();
    void RestoreBrush();
    void RestoreObjects();
    const TPen& GetPen() const { return pen_; }
    const TBrush& GetBrush() const { return brush_; }

    // The classic drawing calls; right and bottom edges are excluded where a rectangle is
    // given, except for Arc, whose ellipse includes them.
    bool MoveTo(int x, int y);
    bool LineTo(int x, int y);  // the end point is not drawn
    TPoint GetCurrentPosition() const { return position_; }
    bool Rectangle(int left, int top, int right, int bottom);
    bool Ellipse(int left, int top, int right, int bottom);
    bool Arc(int left, int top, int right, int bottom, int startX, int startY, int endX, int endY);
    bool ExtFloodFill(const TPoint& point, TColor color, unsigned fillType);
    bool FillRect(const TRect& rect, const TBrush& brush);
    bool SetPixel(int x, int y, TColor color);
    TColor GetPixel(int x, int y) const;  // black outside the picture

    // A copy of the whole picture.
    QImage Snapshot() const;

  protected:
    explicit TDC(std::shared_ptr<TBackBuffer> buffer);

  private:
    std::shared_ptr<TBackBuffer> buffer_;
    TPen pen_{TColor::Black};
    TBrush brush_{TColor::White};
    TPen ownPen_{TColor::Black};
    TBrush ownBrush_{TColor::White};
    TPoint position_;
};

// A picture of its own, not on the screen.
class TMemoryDC : public TDC {
  public:
    TMemoryDC(int width, int height, TColor background = TColor::White);
};
