#pragma once

#include <string_view>

// How quorl-engine reads text: the words of its command line, of protocol lines, of the
// files and engines it reads, and the numbers among them.

// Space, tab, carriage return or line feed.
constexpr bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The next word of rest, the blanks before it skipped; rest keeps what follows the word.
// Empty when only blanks are left.
std::string_view NextToken(std::string_view& rest);

// text without the blanks at either end.
std::string_view Trimmed(std::string_view text);

// A decimal number from low to high and nothing else: digits, a '-' before them at most, no
// blanks. False, with value unchanged, for anything else.
bool ParseNumber(std::string_view text, int low, int high, int& value);
bool ParseNumber(std::string_view text, long long low, long long high, long long& value);
