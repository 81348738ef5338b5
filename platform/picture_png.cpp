/*
 * Paints the shapes of a picture, in list order, onto an in-memory image with QPainter and encodes
 * the result as PNG bytes. Later shapes cover earlier ones. Two pieces of process-wide state are
 * touched on the way: the Qt message handler, silenced for the length of the call, and the
 * application object, created here just when the process has none. Both are undone by destructors,
 * so every return path leaves them as they were.
 */
#include <QBuffer>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <cstdlib>
#include <memory>

#include "platform/picture.h"

namespace {

QColor ToQt(const TColour& c) {
    return c.none ? QColor(0, 0, 0, 0) : QColor(c.r, c.g, c.b);
}

QPolygonF Polygon(const std::vector<double>& p) {
    QPolygonF polygon;
    // Needs a full pair for each point, so a trailing odd value is dropped: five numbers give two
    // points.
    for (size_t i = 0; i + 1 < p.size(); i += 2) polygon << QPointF(p[i], p[i + 1]);
    return polygon;
}

}  // namespace

bool PicturePng(const TPicture& picture, std::string& bytes, std::string& why) {
    if (picture.width <= 0 || picture.height <= 0) {
        why = "a picture of no size";
        return false;
    }
    // Text needs Qt's font machinery, which needs an application; a headless program has
    // none, and needs no display for one.
    // Qt's notes on the way (no runtime folder and the like) are no concern of the user's.
    const QtMessageHandler saved =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // Declared before the application so that it is destroyed after it; messages printed while the
    // application shuts down are therefore still swallowed.
    struct TRestore {
        QtMessageHandler handler;
        ~TRestore() { qInstallMessageHandler(handler); }
    } restore{saved};
    std::unique_ptr<QGuiApplication> app;
    if (QCoreApplication::instance() == nullptr) {
        // A platform chosen by the caller's environment is kept; offscreen is just the default.
        if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // QGuiApplication keeps references to argc and argv for its whole life, hence static
        // storage rather than temporaries.
        static int argc = 1;
        static char name[] = "quorl-engine";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    QImage image(picture.width, picture.height, QImage::Format_ARGB32);
    if (image.isNull()) {
        why = "not enough memory for the picture";
        return false;
    }
    image.fill(picture.background.none ? QColor(0, 0, 0, 0) : ToQt(picture.background));
    {
        // The painter lives in its own block because painting must have ended before the image is
        // saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        for (const TPicture::TShape& s : picture.shapes) {
            QPen pen(ToQt(s.stroke), s.strokeWidth);
            if (s.stroke.none) pen = QPen(Qt::NoPen);
            if (s.dashed) pen.setStyle(Qt::DashLine);
            painter.setPen(pen);
            painter.setBrush(s.fill.none ? QBrush(Qt::NoBrush) : QBrush(ToQt(s.fill)));
            const double x = s.points.size() >= 2 ? s.points[0] : 0;
            const double y = s.points.size() >= 2 ? s.points[1] : 0;
            switch (s.kind) {
                case TPicture::TKind::Line:
                case TPicture::TKind::Polyline:
                    painter.setBrush(Qt::NoBrush);
                    painter.drawPolyline(Polygon(s.points));
                    break;
                case TPicture::TKind::Polygon:
                    painter.drawPolygon(Polygon(s.points));
                    break;
                case TPicture::TKind::Circle:
                    painter.drawEllipse(QPointF(x, y), s.radius, s.radius);
                    break;
                case TPicture::TKind::Rect:
                    painter.drawRect(QRectF(x, y, s.width, s.height));
                    break;
                case TPicture::TKind::Text: {
                    QFont font("sans-serif");
                    // Rounds to the nearest whole pixel, since Qt takes an integer here: 12.5
                    // becomes 13.
                    font.setPixelSize(int(s.fontPx + 0.5));
                    font.setBold(s.bold);
                    painter.setFont(font);
                    // Text takes its fill colour, and its stroke colour when the fill is none,
                    // which is the default.
                    painter.setPen(ToQt(s.fill.none ? s.stroke : s.fill));
                    const QString text = QString::fromUtf8(s.text.data(), qsizetype(s.text.size()));
                    const double w = painter.fontMetrics().horizontalAdvance(text);
                    // With x = 100 and a text 40 wide, Start begins at 100, Middle at 80 and End
                    // at 60. The y given to drawText is the baseline, not the top.
                    const double left = s.anchor == TPicture::TAnchor::Start    ? x
                                        : s.anchor == TPicture::TAnchor::Middle ? x - w / 2
                                                                                : x - w;
                    painter.drawText(QPointF(left, y), text);
                    break;
                }
            }
        }
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        why = "cannot make the PNG picture";
        return false;
    }
    // Reached after a successful save, so a failed call leaves the caller's bytes untouched.
    bytes.assign(data.constData(), size_t(data.size()));
    return true;
}
