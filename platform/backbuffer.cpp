/*
 * Keeps the pixels of a picture together with the rectangle that still has to be painted anew,
 * both under one mutex. Drawing and invalidation change them under the lock and, after releasing
 * it, request a screen update, which runs the updater at once on the window's thread or posts it
 * there from another. The window side then takes the invalid rectangle, which also clears it.
 */
#include "platform/backbuffer.h"

#include <algorithm>

#include "platform/mailbox.h"

namespace {

// Bounding box of both, so it can cover area neither had: (0,0,10,10) and (20,20,30,30) give
// (0,0,30,30). An empty rectangle is skipped, or its corners would stretch the result.
TRect Unite(const TRect& a, const TRect& b) {
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return TRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom));
}

}  // namespace

TBackBuffer::TBackBuffer(int width, int height, TColor background)
    : image_(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32),
      background_(background) {
    image_.fill(QColor(background.Red(), background.Green(), background.Blue()));
}

TBackBuffer::~TBackBuffer() = default;

// The caller must hold mutex_, and the surface is valid only until it lets go, since Resize
// replaces image_.
raster::TSurface TBackBuffer::SurfaceLocked() {
    raster::TSurface s;
    s.bits = reinterpret_cast<std::uint32_t*>(image_.bits());
    s.width = image_.width();
    s.height = image_.height();
    // Counted in pixels: RGB32 takes four bytes each.
    s.stride = int(image_.bytesPerLine() / 4);
    return s;
}

TColor TBackBuffer::Pixel(int x, int y) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return TColor::Black;
    return TColor::FromRgb(image_.pixel(x, y) & 0xffffff);
}

QImage TBackBuffer::Snapshot() {
    std::lock_guard<std::mutex> lock(mutex_);
    return image_.copy();
}

void TBackBuffer::Resize(int width, int height) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        width = std::max(width, 1);
        height = std::max(height, 1);
        if (width == image_.width() && height == image_.height()) return;
        QImage grown(width, height, QImage::Format_RGB32);
        grown.fill(QColor(background_.Red(), background_.Green(), background_.Blue()));
        image_ = grown;
        // Nothing of the old picture is kept: all of it is painted anew.
        invalid_ = TRect(0, 0, width, height);
        invalidErase_ = true;
    }
    RequestScreenUpdate();
}

void TBackBuffer::SetBackground(TColor color) {
    std::lock_guard<std::mutex> lock(mutex_);
    background_ = color;
}

TColor TBackBuffer::Background() {
    std::lock_guard<std::mutex> lock(mutex_);
    return background_;
}

void TBackBuffer::Invalidate(const TRect* rect, bool erase) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const TRect all(0, 0, image_.width(), image_.height());
        TRect r = rect ? *rect : all;
        r = TRect(std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, all.right),
                  std::min(r.bottom, all.bottom));
        if (r.IsEmpty()) return;
        invalid_ = Unite(invalid_, r);
        // One erase request covers the whole united rectangle, also parts invalidated without it.
        invalidErase_ = invalidErase_ || erase;
    }
    RequestScreenUpdate();
}

bool TBackBuffer::TakeInvalid(TRect& rect, bool& erase) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (invalid_.IsEmpty()) return false;
    rect = invalid_;
    erase = invalidErase_;
    if (erase) {
        raster::TSurface s = SurfaceLocked();
        raster::FillRect(s, rect, background_);
    }
    invalid_ = TRect();
    invalidErase_ = false;
    return true;
}

void TBackBuffer::SetScreenUpdater(std::function<void()> updater) {
    updater_ = std::move(updater);
}

void TBackBuffer::RequestScreenUpdate() {
    pending_.store(true);
    if (mailbox::OnWindowThread()) {
        if (updater_) updater_();
        return;
    }
    // From another thread: one request on its way is enough.
    if (queued_.exchange(true)) return;
    // A weak pointer, as the buffer may be gone by the time the message is served.
    std::weak_ptr<TBackBuffer> weak = weak_from_this();
    mailbox::Post([weak] {
        if (auto self = weak.lock()) {
            // Cleared before the updater runs, so that a drawing made meanwhile from another
            // thread posts a request of its own.
            self->queued_.store(false);
            if (self->updater_) self->updater_();
        }
    });
}
