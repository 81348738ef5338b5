#include "backbuffer.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <algorithm>

namespace {

bool OnWindowThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app == nullptr || QThread::currentThread() == app->thread();
}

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
    // Only a window's buffer needs one, and windows are made on the window's thread.
    if (QCoreApplication::instance() != nullptr && OnWindowThread())
        notifier_ = new QObject(QCoreApplication::instance());
}

TBackBuffer::~TBackBuffer() {
    // Later: the notifier may be delivering the request that dropped the last reference. It
    // is a child of the application, so it goes with it at the latest.
    if (notifier_ != nullptr) notifier_->deleteLater();
}

raster::TSurface TBackBuffer::SurfaceLocked() {
    raster::TSurface s;
    s.bits = reinterpret_cast<std::uint32_t*>(image_.bits());
    s.width = image_.width();
    s.height = image_.height();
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
    if (OnWindowThread()) {
        if (updater_) updater_();
        return;
    }
    // From another thread: one queued request at a time is enough.
    if (notifier_ == nullptr || queued_.exchange(true)) return;
    std::weak_ptr<TBackBuffer> weak = weak_from_this();
    QMetaObject::invokeMethod(
        notifier_,
        [weak] {
            if (auto self = weak.lock()) {
                self->queued_.store(false);
                if (self->updater_) self->updater_();
            }
        },
        Qt::QueuedConnection);
}
