#pragma once

#include "platform/geometry.h"
#include "platform/services.h"

class QWidget;

// The small system calls of the window program, over Qt.

// What the system calls need of a window; TWindow implements it. The system side keeps the
// list of the windows alive, so that Sleep can show what any of them drew. The defaults are
// those of a window without a screen: nothing to grab, paint or show.
class TSystemWindow {
  public:
    TSystemWindow(const TSystemWindow&) = delete;
    TSystemWindow& operator=(const TSystemWindow&) = delete;

    virtual QWidget* Widget() const;
    // Asks for a paint of all (or a part) of the client area; from any thread.
    virtual void Invalidate(bool erase = true);
    virtual void InvalidateRect(const TRect& rect, bool erase = true);
    // Repaints at once if something was drawn that the screen does not show yet (the
    // window's thread).
    virtual void ShowDrawn();

  protected:
    TSystemWindow();
    virtual ~TSystemWindow();
};

// Held while a modal box or dialog runs: when it closes, the window that owns it (or, for one
// owned by nobody, the window that was active before) is made active again and takes the
// keyboard. A window manager may do so on its own; without one nobody else would.
class TModalFocus {
  public:
    explicit TModalFocus(QWidget* owner);
    ~TModalFocus();
    TModalFocus(const TModalFocus&) = delete;
    TModalFocus& operator=(const TModalFocus&) = delete;

  private:
    QWidget* back_;  // a window, or nullptr
};

// A modal message box owned by a window (nullptr: no owner); returns the button chosen.
// From another thread it is shown by the window's thread, this thread waiting for the answer.
int MessageBox(TSystemWindow* owner, const char* text, const char* caption, unsigned type);

// Blocks the calling thread. On the window's thread it first puts on the screen what was
// drawn, so that an animation shows each step.
void Sleep(unsigned milliseconds);

// Mouse capture for dragging (the window's thread).
void SetCapture(TSystemWindow& window);
void ReleaseCapture();
TSystemWindow* GetCapture();

// Asks for a paint of the window's client area (rect nullptr: all of it); from any thread.
void InvalidateRect(TSystemWindow& window, const TRect* rect, bool erase);

// Shows on the screen what was drawn, on every window, at once (the window's thread).
void ShowDrawnWindows();

// Ends the message loop with the given result; from any thread. The frame is not asked.
void PostQuitMessage(int exitCode);
