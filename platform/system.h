#pragma once

#include "geometry.h"
#include "services.h"

class TWindow;

// The small system calls of the window program, over Qt.

// A modal message box owned by a window (nullptr: no owner); returns the button chosen.
// From another thread it is shown by the window's thread, this thread waiting for the answer.
int MessageBox(TWindow* owner, const char* text, const char* caption, unsigned type);

// Blocks the calling thread. On the window's thread it first puts on the screen what was
// drawn, so that an animation shows each step.
void Sleep(unsigned milliseconds);

// Mouse capture for dragging (the window's thread).
void SetCapture(TWindow& window);
void ReleaseCapture();
TWindow* GetCapture();

// Asks for a paint of the window's client area (rect nullptr: all of it); from any thread.
void InvalidateRect(TWindow& window, const TRect* rect, bool erase);

// Ends the message loop with the given result; from any thread. The frame is not asked.
void PostQuitMessage(int exitCode);
