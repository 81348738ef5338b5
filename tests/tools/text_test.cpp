/*
 * Checks how text is read into numbers and words. ParseNumber reports success through its result
 * and hands the number back through its last argument, within limits the caller passes. NextToken
 * cuts one word off the front of the view it is given, so repeated calls walk through a line until
 * an empty word marks its end.
 */
#include "tools/io/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The one rule for every number the tools read: options, protocol arguments, tags.
TEST(ToolText, NumbersAreWholeDecimalsWithinTheirRange) {
    const struct {
        const char* text;
        bool accepted;
        int value;
    } cases[] = {
        {"1", true, 1},    {"64", true, 64},         {"007", true, 7},
        {"-3", true, -3},  {"100", true, 100},       {"-6", false, 0},
        {"101", false, 0}, {"", false, 0},           {"-", false, 0},
        {"+4", false, 0},  {" 4", false, 0},         {"4 ", false, 0},
        {"4\n", false, 0}, {"12x", false, 0},        {"0x10", false, 0},
        {"1.5", false, 0}, {"2147483648", false, 0}, {"99999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        // No case yields 42, so a refused text that still wrote to value would show up below.
        int value = 42;
        // The upper limit itself is accepted: 100 passes and 101 fails.
        EXPECT_EQ(ParseNumber(c.text, -5, 100, value), c.accepted) << '"' << c.text << '"';
        EXPECT_EQ(value, c.accepted ? c.value : 42) << '"' << c.text << '"';
    }
    long long wide = 0;
    EXPECT_TRUE(ParseNumber("2147483648", 0LL, 1LL << 40, wide));
    EXPECT_EQ(wide, 2147483648LL);
    // This is 2^63, one more than a 64-bit long long holds; wide must keep its earlier value.
    EXPECT_FALSE(ParseNumber("9223372036854775808", 0LL, 1LL << 40, wide));
    EXPECT_EQ(wide, 2147483648LL);
    // Only the text viewed counts, not what follows it in memory.
    const std::string_view part = std::string_view("123456").substr(0, 2);
    int value = 0;
    EXPECT_TRUE(ParseNumber(part, 0, 100, value));
    EXPECT_EQ(value, 12);
}

TEST(ToolText, WordsAreSplitAtEveryKindOfBlank) {
    std::string_view rest = "  go\tmovetime 500\r\n depth\n";
    std::vector<std::string_view> words;
    for (std::string_view w = NextToken(rest); !w.empty(); w = NextToken(rest)) words.push_back(w);
    EXPECT_EQ(words, (std::vector<std::string_view>{"go", "movetime", "500", "depth"}));
    EXPECT_TRUE(rest.empty());
    std::string_view blanks = " \t\r\n";
    EXPECT_TRUE(NextToken(blanks).empty());
    EXPECT_TRUE(blanks.empty());
    std::string_view none;
    EXPECT_TRUE(NextToken(none).empty());

    // Only the ends are stripped: the blank inside the path stays.
    EXPECT_EQ(Trimmed(" \t/tmp/egdb dir\r\n"), "/tmp/egdb dir");
    EXPECT_EQ(Trimmed(" \t\r\n"), "");
    EXPECT_EQ(Trimmed("x"), "x");
}

}  // namespace
