/*
 * Keeps a form's place in twips and converts it to pixels at the dpi fixed in the constructor.
 * Move resizes the window at once but only stores the position, which the first Show applies if
 * the form is Manual.
 */
#include "tictactoe/forms/form.h"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>

#include "tictactoe/forms/twips.h"

namespace forms {

// Controls are laid out for captions in a small, narrow font; the controls take the form's.
Form::Form(double dpi) : QWidget(nullptr), dpi_(dpi > 0 ? dpi : ScreenDpi()) {
    QFont small = font();
    small.setPointSizeF(8);
    small.setStretch(QFont::SemiCondensed);
    setFont(small);
}

int Form::ToPixels(int twips) const {
    return TwipsToPixels(twips, dpi_);
}

void Form::Move(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    resize(ToPixels(width), ToPixels(height));
}

void Form::Show() {
    // Later calls skip the placing, so a form the user has moved is not put back.
    if (!placed_) {
        placed_ = true;
        switch (startUp_) {
            case StartUpPosition::Manual:
                // width() and height() are the widget's own, already in pixels, so only the
                // position is converted.
                setGeometry(ToPixels(left_), ToPixels(top_), width(), height());
                break;
            case StartUpPosition::CenterOwner:
            case StartUpPosition::CenterScreen:
                if (const QScreen* screen = QGuiApplication::primaryScreen()) {
                    QRect area(QPoint(0, 0), size());
                    area.moveCenter(screen->availableGeometry().center());
                    setGeometry(area);
                }
                break;
            case StartUpPosition::SystemDefault:
                break;
        }
    }
    show();
}

}  // namespace forms
