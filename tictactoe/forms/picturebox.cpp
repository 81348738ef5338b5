#include "tictactoe/forms/picturebox.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

namespace forms {

PictureBox::PictureBox(Form& form, QWidget* container) : Control(form, container) {
    setAutoFillBackground(true);
    SetBorderStyle(BorderStyle::FixedSingle);
}

bool PictureBox::SetRole(QPalette::ColorRole role, ColorCode code) {
    // System colours are the application's, whatever this box has inherited.
    const std::optional<QColor> colour = ColorFromCode(code, QGuiApplication::palette());
    if (!colour) return false;
    QPalette colours = palette();
    colours.setColor(role, *colour);
    setPalette(colours);
    return true;
}

// The background is the palette's window role, which Qt fills behind the box; the foreground
// is the window-text role, in which the single border is drawn.
bool PictureBox::SetBackColor(ColorCode code) {
    return SetRole(QPalette::Window, code);
}
bool PictureBox::SetForeColor(ColorCode code) {
    return SetRole(QPalette::WindowText, code);
}
QColor PictureBox::GetBackColor() const {
    return palette().color(QPalette::Window);
}
QColor PictureBox::GetForeColor() const {
    return palette().color(QPalette::WindowText);
}

void PictureBox::SetBorderStyle(BorderStyle style) {
    border_ = style;
    if (style == BorderStyle::FixedSingle) {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
    } else {
        setFrameStyle(QFrame::NoFrame);
    }
}

void PictureBox::SetPicture(const Picture& picture) {
    picture_ = picture;
    update();
}

void PictureBox::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (picture_.IsNone()) return;
    QPainter painter(this);
    const QRect inside = contentsRect();
    painter.setClipRect(inside);
    painter.drawPixmap(inside.topLeft(), picture_.Pixmap());
}

// The left button's press and release are taken here, so that they do not travel on to the
// box that holds this one and raise its Click as well.
void PictureBox::mousePressEvent(QMouseEvent* event) {
    QFrame::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        event->accept();
    }
}

// The second press of a double-click is a double-click, not another Click: a player who
// double-clicks a cell makes one move, not two.
void PictureBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressed_ = false;
        event->accept();
        return;
    }
    QFrame::mouseDoubleClickEvent(event);
}

// A press that moved off the box before its release is no click.
void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        event->accept();
        const bool click = pressed_ && rect().contains(event->position().toPoint());
        pressed_ = false;
        if (click && click_) click_();
    }
}

}  // namespace forms
