#pragma once

#include <QImage>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/geometry.h"
#include "platform/raster.h"

// The pixels of one window (or of a memory picture). Every drawing call locks it for the
// call only, so the thinking thread and the window's thread may draw in turns; a paint shows
// it on the screen. Drawing from another thread asks the window's thread to show it.
class TBackBuffer : public std::enable_shared_from_this<TBackBuffer> {
  public:
    TBackBuffer(int width, int height, TColor background);
    ~TBackBuffer();
    TBackBuffer(const TBackBuffer&) = delete;
    TBackBuffer& operator=(const TBackBuffer&) = delete;

    // Runs f(surface) with the buffer locked, then asks for the screen to be updated.
    template <class F>
    auto Draw(F&& f) {
        struct Later {
            TBackBuffer* b;
            ~Later() { b->RequestScreenUpdate(); }
        } later{this};
        std::lock_guard<std::mutex> lock(mutex_);
        raster::TSurface s = SurfaceLocked();
        return f(s);
    }
    TColor Pixel(int x, int y);  // black outside the picture
    QImage Snapshot();

    // Window side (the window's thread).
    void Resize(int width, int height);
    void SetBackground(TColor color);
    TColor Background();
    // Marks a part (nullptr: all) to be painted anew by the next paint; from any thread.
    void Invalidate(const TRect* rect, bool erase);
    // Takes the invalid part: false when nothing is invalid. Erases it first if asked.
    bool TakeInvalid(TRect& rect, bool& erase);
    // Called on the window's thread whenever the screen should show the buffer again.
    void SetScreenUpdater(std::function<void()> updater);
    bool ScreenUpdatePending() const { return pending_.load(); }
    void ScreenShown() { pending_.store(false); }
    // Draws the buffer with a QPainter target, locked.
    template <class F>
    void Show(F&& f) {
        std::lock_guard<std::mutex> lock(mutex_);
        f(static_cast<const QImage&>(image_));
    }

  private:
    raster::TSurface SurfaceLocked();
    void RequestScreenUpdate();

    std::mutex mutex_;
    QImage image_;
    TColor background_;
    TRect invalid_;
    bool invalidErase_ = false;
    std::atomic<bool> pending_{false};
    std::atomic<bool> queued_{false};
    std::function<void()> updater_;  // touched on the window's thread only
};
