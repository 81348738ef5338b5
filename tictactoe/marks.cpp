/*
 * Paints the cross and the ring with antialiased strokes that scale with the cell, each on a fresh
 * transparent image that is returned as a pixmap.
 */
#include "tictactoe/marks.h"

#include <QImage>
#include <QPainter>
#include <QPen>
#include <algorithm>

namespace {

const QColor CROSS_COLOUR(0x1b, 0x3f, 0x8b);
const QColor RING_COLOUR(0xa3, 0x1f, 0x1f);

// A size below 1 still gives a 1 by 1 image, since a painter cannot begin on an empty one.
QImage Blank(int size) {
    QImage image(std::max(size, 1), std::max(size, 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QPen MarkPen(int size, const QColor& colour) {
    QPen pen(colour);
    pen.setWidthF(std::max(2.0, size / 9.0));
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

}  // namespace

QPixmap DrawCross(int size) {
    QImage image = Blank(size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(MarkPen(size, CROSS_COLOUR));
    // At size 90 the strokes run from 21.6 to 68.4 with a pen 10 wide, clear of the edges.
    const qreal low = size * 0.24, high = size * 0.76;
    painter.drawLine(QPointF(low, low), QPointF(high, high));
    painter.drawLine(QPointF(high, low), QPointF(low, high));
    painter.end();
    return QPixmap::fromImage(image);
}

QPixmap DrawRing(int size) {
    QImage image = Blank(size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(MarkPen(size, RING_COLOUR));
    const qreal margin = size * 0.22;
    painter.drawEllipse(QRectF(margin, margin, size - 2 * margin, size - 2 * margin));
    painter.end();
    return QPixmap::fromImage(image);
}
