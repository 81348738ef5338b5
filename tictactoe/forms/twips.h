#pragma once

namespace forms {

// Positions and sizes of controls are given in twips, 1440 to the inch; on the screen they
// become pixels at the screen's dots per inch (15 twips per pixel at 96 dpi).
inline constexpr int TWIPS_PER_INCH = 1440;

// Nearest whole pixel, halves away from zero. A dpi that is not positive gives 0.
int TwipsToPixels(int twips, double dpi);
double TwipsPerPixel(double dpi);

// Logical dots per inch of the primary screen; 96 when there is no screen.
double ScreenDpi();

}  // namespace forms
