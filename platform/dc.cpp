/*
 * Turns drawing calls into raster operations on a shared back buffer. Each shape call first reads
 * the selected pen or brush into plain stroke and fill values, then hands a lambda to the buffer's
 * Draw, which runs it with the pixels locked and requests a screen update afterwards. The selected
 * tools and the current position belong to the context, not to the buffer.
 */
#include "platform/dc.h"

#include "platform/backbuffer.h"

namespace {

raster::TStroke Stroke(const TPen& pen) {
    raster::TStroke s;
    s.visible = pen.GetStyle() != PS_NULL;
    s.color = pen.GetColor();
    s.width = pen.GetWidth();
    return s;
}

raster::TFill Fill(const TBrush& brush) {
    raster::TFill f;
    f.visible = !brush.IsHollow();
    f.color = brush.GetColor();
    return f;
}

}  // namespace

TDC::TDC(std::shared_ptr<TBackBuffer> buffer) : buffer_(std::move(buffer)) {}

TDC::~TDC() = default;

void TDC::SelectObject(const TPen& pen) {
    pen_ = pen;
}
void TDC::SelectObject(const TBrush& brush) {
    brush_ = brush;
}
// ownPen_ is never reassigned, so this brings back the default pen whatever was selected, and
// however often.
void TDC::RestorePen() {
    pen_ = ownPen_;
}
void TDC::RestoreBrush() {
    brush_ = ownBrush_;
}
void TDC::RestoreObjects() {
    RestorePen();
    RestoreBrush();
}

bool TDC::MoveTo(int x, int y) {
    position_ = TPoint(x, y);
    return true;
}

bool TDC::LineTo(int x, int y) {
    const TPoint from = position_, to(x, y);
    const raster::TStroke pen = Stroke(pen_);
    buffer_->Draw([&](raster::TSurface& s) { raster::Line(s, from, to, pen); });
    // The next LineTo starts here, so MoveTo(0, 0), LineTo(5, 0), LineTo(5, 5) draws two joined
    // sides.
    position_ = to;
    return true;
}

bool TDC::Rectangle(int left, int top, int right, int bottom) {
    const raster::TStroke pen = Stroke(pen_);
    const raster::TFill brush = Fill(brush_);
    buffer_->Draw([&](raster::TSurface& s) {
        raster::Rectangle(s, TRect(left, top, right, bottom), pen, brush);
    });
    return true;
}

bool TDC::Ellipse(int left, int top, int right, int bottom) {
    const raster::TStroke pen = Stroke(pen_);
    const raster::TFill brush = Fill(brush_);
    buffer_->Draw([&](raster::TSurface& s) {
        raster::Ellipse(s, TRect(left, top, right, bottom), pen, brush);
    });
    return true;
}

bool TDC::Arc(int left, int top, int right, int bottom, int startX, int startY, int endX,
              int endY) {
    const raster::TStroke pen = Stroke(pen_);
    buffer_->Draw([&](raster::TSurface& s) {
        raster::Arc(s, TRect(left, top, right, bottom), TPoint(startX, startY), TPoint(endX, endY),
                    pen);
    });
    return true;
}

bool TDC::ExtFloodFill(const TPoint& point, TColor color, unsigned fillType) {
    if (brush_.IsHollow()) return false;
    const TColor fill = brush_.GetColor();
    // Any fill type other than FLOODFILLSURFACE counts as a border fill.
    const raster::TFloodMode mode =
        fillType == FLOODFILLSURFACE ? raster::TFloodMode::Surface : raster::TFloodMode::Border;
    return buffer_->Draw([&](raster::TSurface& s) {
        return raster::FloodFill(s, point.x, point.y, color, mode, fill);
    });
}

bool TDC::FillRect(const TRect& rect, const TBrush& brush) {
    // Uses the brush passed in, not the selected one; a hollow brush draws nothing yet counts as
    // success, unlike in ExtFloodFill.
    if (brush.IsHollow()) return true;
    const TColor color = brush.GetColor();
    buffer_->Draw([&](raster::TSurface& s) { raster::FillRect(s, rect, color); });
    return true;
}

bool TDC::SetPixel(int x, int y, TColor color) {
    return buffer_->Draw([&](raster::TSurface& s) {
        // Checked inside the lock, because the window's thread may resize the buffer between
        // calls.
        if (!s.Contains(x, y)) return false;
        s.Set(x, y, color);
        return true;
    });
}

TColor TDC::GetPixel(int x, int y) const {
    return buffer_->Pixel(x, y);
}

QImage TDC::Snapshot() const {
    return buffer_->Snapshot();
}

// The buffer needs a shared owner: its update request from another thread relies on
// weak_from_this.
TMemoryDC::TMemoryDC(int width, int height, TColor background)
    : TDC(std::make_shared<TBackBuffer>(width, height, background)) {}
