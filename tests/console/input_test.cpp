/*
 * Checks how console input is taken from a C stream as whole lines, blank-delimited words and
 * numbers, and how an answer already held as text becomes a number. Each stream test puts its text
 * into a temporary file, calls a reader, and then reads again to see how much was consumed. That
 * leftover position matters because the readers share one stream: a word leaves its line end
 * behind, while rejected text and an overlong line or word take the rest of their line with them.
 */
#include "console/input.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

namespace {

// An input stream over a fixed text.
class Input {
  public:
    explicit Input(const std::string& text) : f_(std::tmpfile()) {
        std::fwrite(text.data(), 1, text.size(), f_);
        // Besides going back to the first byte, this makes the switch from writing to reading
        // valid: C requires a positioning call between the two on one stream.
        std::rewind(f_);
    }
    ~Input() { std::fclose(f_); }
    // The object owns the stream, so a copy would close it a second time.
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;
    std::FILE* get() { return f_; }

  private:
    std::FILE* f_;
};

// An empty line is a success with an empty string, and "last" counts as a line without a line end.
// False means that nothing was left to read.
TEST(ReadLine, LinesWithoutTheirEnds) {
    Input in("abc\n\n  c d\nlast");
    char buf[INPUT_BUFFER_LENGTH];
    const char* expected[] = {"abc", "", "  c d", "last"};
    for (const char* e : expected) {
        ASSERT_TRUE(ReadLine(in.get(), buf, sizeof buf));
        EXPECT_STREQ(buf, e);
    }
    EXPECT_FALSE(ReadLine(in.get(), buf, sizeof buf));
}

TEST(ReadLine, ExcessOfAnOverlongLineIsDiscardedWithIt) {
    Input in(std::string(3000, 'x') + "\nnext\n");
    char buf[8];
    // Sentinel just past the 7 bytes offered to ReadLine. That size includes the terminator, so 6
    // of the 3000 characters are kept.
    buf[7] = '#';
    ASSERT_TRUE(ReadLine(in.get(), buf, 7));
    EXPECT_STREQ(buf, "xxxxxx");
    EXPECT_EQ(buf[7], '#');
    ASSERT_TRUE(ReadLine(in.get(), buf, 7));
    EXPECT_STREQ(buf, "next");
}

TEST(ReadLine, EmptyInputIsTheEnd) {
    Input in("");
    char buf[INPUT_BUFFER_LENGTH];
    EXPECT_FALSE(ReadLine(in.get(), buf, sizeof buf));
}

TEST(SkipLine, DiscardsOneLineOfAnyLength) {
    Input in("\n" + std::string(100000, 'y') + "\nz");
    EXPECT_TRUE(SkipLine(in.get()));
    EXPECT_TRUE(SkipLine(in.get()));
    EXPECT_EQ(std::getc(in.get()), 'z');
    EXPECT_FALSE(SkipLine(in.get()));
}

TEST(ReadWord, BlankDelimitedWordsAcrossLines) {
    Input in("  c 7\n\n\th   computer\n");
    char buf[INPUT_BUFFER_LENGTH];
    for (const char* e : {"c", "7", "h", "computer"}) {
        ASSERT_TRUE(ReadWord(in.get(), buf, sizeof buf));
        EXPECT_STREQ(buf, e);
    }
    // The line end after the last word is still there for a line read.
    EXPECT_TRUE(SkipLine(in.get()));
    EXPECT_FALSE(ReadWord(in.get(), buf, sizeof buf));
}

// A size of 16 leaves room for 15 letters. The other 485 go together with " c 3", so the next word
// comes from the following line.
TEST(ReadWord, OverlongWordIsCutAndItsLineDiscarded) {
    Input in(std::string(500, 'a') + " c 3\nh\n");
    char buf[16];
    ASSERT_TRUE(ReadWord(in.get(), buf, sizeof buf));
    EXPECT_EQ(std::string(buf), std::string(15, 'a'));
    ASSERT_TRUE(ReadWord(in.get(), buf, sizeof buf));
    EXPECT_STREQ(buf, "h");
}

TEST(ReadWord, WordAtTheEndOfInput) {
    Input in("\n  last");
    char buf[INPUT_BUFFER_LENGTH];
    ASSERT_TRUE(ReadWord(in.get(), buf, sizeof buf));
    EXPECT_STREQ(buf, "last");
    EXPECT_FALSE(ReadWord(in.get(), buf, sizeof buf));
}

// A number stops at the first character that cannot belong to it and leaves that character unread,
// as "12abc" leaves 'a'. Rejected text is dropped through its line end, so "x y\n3\n" continues at
// '3'; if the input ends before a line end, as in "abc", the result is END_OF_INPUT instead.
// Values too large are clamped symmetrically, to INT_MAX or -INT_MAX.
TEST(ReadNumber, TokensSignsAndWhatStaysUnread) {
    const struct {
        const char* text;
        TReadResult result;
        int value;
        int next;  // the next character left in the stream
    } cases[] = {
        {"7\n", NUMBER_READ, 7, '\n'},
        {"  \n\n 12abc\n", NUMBER_READ, 12, 'a'},
        {"-1\n", NUMBER_READ, -1, '\n'},
        {"+5 6", NUMBER_READ, 5, ' '},
        {"0", NUMBER_READ, 0, EOF},
        {"0007x", NUMBER_READ, 7, 'x'},
        {"99999999999999999999\n", NUMBER_READ, INT_MAX, '\n'},
        {"-99999999999999999999\n", NUMBER_READ, -INT_MAX, '\n'},
        {"x y\n3\n", NOT_A_NUMBER, 0, '3'},
        {"-\n4\n", NOT_A_NUMBER, 0, '4'},
        {"- 4\n5", NOT_A_NUMBER, 0, '5'},
        {"\n\n", END_OF_INPUT, 0, EOF},
        {"", END_OF_INPUT, 0, EOF},
        {"abc", END_OF_INPUT, 0, EOF},
        {"+", END_OF_INPUT, 0, EOF},
    };
    for (const auto& c : cases) {
        Input in(c.text);
        int value = 0;
        EXPECT_EQ(ReadNumber(in.get(), &value), c.result) << c.text;
        if (c.result == NUMBER_READ) {
            EXPECT_EQ(value, c.value) << c.text;
        }
        EXPECT_EQ(std::getc(in.get()), c.next) << c.text;
    }
}

TEST(ReadNumber, OverlongGarbageLineIsDiscarded) {
    Input in(std::string(100000, 'g') + "\n6\n");
    int value = 0;
    EXPECT_EQ(ReadNumber(in.get(), &value), NOT_A_NUMBER);
    EXPECT_EQ(ReadNumber(in.get(), &value), NUMBER_READ);
    EXPECT_EQ(value, 6);
}

// Blanks and one sign may precede the digits, and whatever follows them is ignored. Text without
// leading digits gives 0, so a caller cannot tell "abc" from "0".
TEST(ToNumber, LeadingDigitsOfAnAnswer) {
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"7", 7},
        {"7 plies", 7},
        {"  42", 42},
        {"\t3", 3},
        {"-3", -3},
        {"+8", 8},
        {"abc", 0},
        {"", 0},
        {" x7", 0},
        {"1x", 1},
        {"- 5", 0},
        {"10", 10},
        {"11", 11},
        {"0", 0},
        {"123456789012345", INT_MAX},
        {"-123456789012345", -INT_MAX},
    };
    for (const auto& c : cases) EXPECT_EQ(ToNumber(c.text), c.value) << c.text;
}

}  // namespace
