/*
 * Reads the frame's size, taking the normal one while the window fills the screen, and sets it by
 * a resize that TDecoratedFrame::Show respects.
 */
#include "platform/frame_size.h"

#include <QMainWindow>

#include "platform/frame.h"

TSize FrameSize(const TDecoratedFrame& frame) {
    const QMainWindow* widget = frame.Widget();
    const QSize size = widget->isMaximized() || widget->isFullScreen()
                           ? widget->normalGeometry().size()
                           : widget->size();
    return TSize(size.width(), size.height());
}

void SetFrameSize(TDecoratedFrame& frame, const TSize& size) {
    frame.Widget()->resize(size.cx, size.cy);
}
