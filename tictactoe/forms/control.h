#pragma once

#include <QWidget>

#include "tictactoe/forms/form.h"

namespace forms {

// What every control has: a place on its form, given in twips and shown in the form's pixels.
// Widget is the Qt widget that realises the control.
template <class Widget>
class Control : public Widget {
  public:
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // Position in the container (the form or a picture box), and size.
    void Move(int left, int top, int width, int height) {
        left_ = left;
        top_ = top;
        width_ = width;
        height_ = height;
        this->setGeometry(form_.ToPixels(left), form_.ToPixels(top), form_.ToPixels(width),
                          form_.ToPixels(height));
    }
    int GetLeft() const { return left_; }
    int GetTop() const { return top_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }

  protected:
    // container is the form unless given.
    Control(Form& form, QWidget* container) : Widget(container ? container : &form), form_(form) {}

  private:
    Form& form_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};

}  // namespace forms
