/*
 * Passes Qt's clicked signal to whichever handler is set when the click comes.
 */
#include "tictactoe/forms/commandbutton.h"

namespace forms {

CommandButton::CommandButton(Form& form, QWidget* container) : Control(form, container) {
    QObject::connect(this, &QAbstractButton::clicked, this, [this] {
        if (click_) click_();
    });
}

}  // namespace forms
