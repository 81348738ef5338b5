/*
 * Scales twips to whole pixels at a given dpi, which can come from the primary screen.
 */
#include "tictactoe/forms/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace forms {

namespace {
constexpr double DEFAULT_DPI = 96.0;
}

int TwipsToPixels(int twips, double dpi) {
    // Put as a negation so that a dpi that is NaN gives 0 as well.
    if (!(dpi > 0)) return 0;
    return static_cast<int>(std::lround(twips * dpi / TWIPS_PER_INCH));
}

double TwipsPerPixel(double dpi) {
    return dpi > 0 ? TWIPS_PER_INCH / dpi : 0.0;
}

double ScreenDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return DEFAULT_DPI;
    const double dpi = screen->logicalDotsPerInchY();
    return dpi > 0 ? dpi : DEFAULT_DPI;
}

}  // namespace forms
