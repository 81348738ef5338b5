/*
 * Looks system colours up in the palette's Active group, so the result is the same whether or not
 * a window has focus; other codes give nullopt.
 */
#include "tictactoe/forms/colors.h"

namespace forms {

std::optional<QColor> ColorFromCode(ColorCode code, const QPalette& palette) {
    switch (code) {
        case SYSTEM_WINDOW:
            return palette.color(QPalette::Active, QPalette::Base);
        case SYSTEM_WINDOW_TEXT:
            return palette.color(QPalette::Active, QPalette::Text);
        case SYSTEM_BUTTON_TEXT:
            return palette.color(QPalette::Active, QPalette::ButtonText);
        default:
            return std::nullopt;
    }
}

}  // namespace forms
