#pragma once

#include <QPushButton>
#include <QString>
#include <functional>

#include "tictactoe/forms/control.h"

namespace forms {

// A push button with a caption that raises Click.
class CommandButton : public Control<QPushButton> {
  public:
    explicit CommandButton(Form& form, QWidget* container = nullptr);

    void SetCaption(const QString& caption) { setText(caption); }
    QString GetCaption() const { return text(); }

    void OnClick(std::function<void()> handler) { click_ = std::move(handler); }

  private:
    std::function<void()> click_;
};

}  // namespace forms
