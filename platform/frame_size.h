#pragma once

#include "platform/geometry.h"

class TDecoratedFrame;

// The frame's outer size in pixels as the user left it: while it is maximised or full screen,
// the size it goes back to.
TSize FrameSize(const TDecoratedFrame& frame);
// Given before the frame is shown, the size it is shown at, in place of its own choice.
void SetFrameSize(TDecoratedFrame& frame, const TSize& size);
