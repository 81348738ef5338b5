/*
 * Splits text into words and reads bounded numbers without copying: the words are views into the
 * caller's text and last only as long as it does.
 */
#include "tools/io/text.h"

#include <charconv>

namespace {

template <typename T>
bool Parse(std::string_view text, T low, T high, T& value) {
    T v = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    // from_chars stops at the first foreign character, so 12a leaves ptr short of end, and
    // overflow shows in ec.
    if (text.empty() || ec != std::errc() || ptr != end || v < low || v > high) return false;
    value = v;
    return true;
}

}  // namespace

std::string_view NextToken(std::string_view& rest) {
    size_t i = 0;
    while (i < rest.size() && IsBlank(rest[i])) i++;
    size_t j = i;
    while (j < rest.size() && !IsBlank(rest[j])) j++;
    // When only blanks are left, i and j both reach the end and the token is empty.
    const std::string_view token = rest.substr(i, j - i);
    rest.remove_prefix(j);
    return token;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool ParseNumber(std::string_view text, int low, int high, int& value) {
    return Parse(text, low, high, value);
}

bool ParseNumber(std::string_view text, long long low, long long high, long long& value) {
    return Parse(text, low, high, value);
}
