#pragma once

#include <QColor>
#include <QPalette>
#include <cstdint>
#include <optional>

namespace forms {

// Colours are given by code. A code with the high bit set names a system colour by its
// index; the system colours follow the application's palette, so the form looks native.
using ColorCode = std::uint32_t;

inline constexpr ColorCode SYSTEM_WINDOW = 0x80000005;       // background of text and views
inline constexpr ColorCode SYSTEM_WINDOW_TEXT = 0x80000008;  // text on that background
inline constexpr ColorCode SYSTEM_BUTTON_TEXT = 0x80000012;  // text on buttons

// The colour for a code, or nothing for a code this run time does not know.
std::optional<QColor> ColorFromCode(ColorCode code, const QPalette& palette);

}  // namespace forms
