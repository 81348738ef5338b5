#pragma once

#include <QLineEdit>
#include <QString>

#include "tictactoe/forms/control.h"

namespace forms {

// A one-line text field the user can also type in.
class TextBox : public Control<QLineEdit> {
  public:
    explicit TextBox(Form& form, QWidget* container = nullptr) : Control(form, container) {}

    void SetText(const QString& text) { setText(text); }
    QString GetText() const { return text(); }
};

}  // namespace forms
