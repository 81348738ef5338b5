#pragma once

#include <QColor>
#include <QFrame>
#include <functional>

#include "tictactoe/forms/colors.h"
#include "tictactoe/forms/control.h"
#include "tictactoe/forms/picture.h"

namespace forms {

enum class BorderStyle { None = 0, FixedSingle = 1 };

// A box that shows a picture in its top left corner on its background colour, holds other
// controls, and raises Click when the left button is pressed and released over it.
class PictureBox : public Control<QFrame> {
  public:
    explicit PictureBox(Form& form, QWidget* container = nullptr);

    // False, with the colour left as it was, for a code the run time does not know.
    bool SetBackColor(ColorCode code);
    bool SetForeColor(ColorCode code);
    QColor GetBackColor() const;
    QColor GetForeColor() const;

    void SetBorderStyle(BorderStyle style);

    void SetPicture(const Picture& picture);
    const Picture& GetPicture() const { return picture_; }

    void OnClick(std::function<void()> handler) { click_ = std::move(handler); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    bool SetRole(QPalette::ColorRole role, ColorCode code);

    BorderStyle border_ = BorderStyle::FixedSingle;
    Picture picture_;
    std::function<void()> click_;
    bool pressed_ = false;
};

}  // namespace forms
