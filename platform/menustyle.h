#pragma once

#include <QProxyStyle>

// The style of the frame's menus: an item of an exclusive group shows a check mark when it
// is the chosen one and nothing otherwise, where the toolkit would draw radio dots.
class TMenuStyle : public QProxyStyle {
  public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;

    // The one instance, made on first use; it lives as long as the program.
    static TMenuStyle* Instance();
};
