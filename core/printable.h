#pragma once

#include <string>
#include <string_view>

// The readers (position text, PDN, game file, resources) fail in one way: they return false,
// leave their result as it was, and put a short reason in a std::string; the caller adds the
// file or line it came from. Input quoted in a reason goes through Printable first, so that
// no escape or bell byte of a file reaches the terminal raw.

// The text with every byte outside printable ASCII written as \xHH.
inline std::string Printable(std::string_view text) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c < 0x7f) {
            out += ch;
        } else {
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}
