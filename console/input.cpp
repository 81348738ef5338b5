/*
 * Reads typed answers character by character as lines, blank-delimited words or numbers. Words and
 * numbers normally put back the character that ended them, so a later read sees the rest of the
 * line, while the line readers consume the line end. Input that starts no number, and the excess
 * of an overlong word, are dropped up to the line end so that they do not answer the next prompt.
 */
#include "console/input.h"

#include <cctype>
#include <climits>

namespace {

bool IsBlank(int c) {
    return c != EOF && std::isspace(static_cast<unsigned char>(c));
}

bool IsDigit(int c) {
    return c >= '0' && c <= '9';
}

// Appends a digit to a magnitude that stops growing at INT_MAX.
int AddDigit(int magnitude, int c) {
    const int digit = c - '0';
    // Tested before multiplying, so nothing overflows: with a 32-bit int, 214748364 takes a 7 and
    // gives 2147483647, but an 8 saturates.
    if (magnitude > (INT_MAX - digit) / 10) return INT_MAX;
    return magnitude * 10 + digit;
}

// Consumes up to and including the next line end. False when the input ends first.
bool DiscardLine(std::FILE* in) {
    int c;
    while ((c = std::getc(in)) != EOF)
        if (c == '\n') return true;
    return false;
}

}  // namespace

bool ReadLine(std::FILE* in, char* buf, int size) {
    std::fflush(stdout);
    int n = 0, c;
    bool any = false;
    while ((c = std::getc(in)) != EOF) {
        // A bare line end counts as input, so an empty line returns true with an empty string.
        any = true;
        if (c == '\n') break;
        if (n < size - 1) buf[n++] = char(c);
    }
    if (size > 0) buf[n] = '\0';
    return any;
}

bool SkipLine(std::FILE* in) {
    std::fflush(stdout);
    const int c = std::getc(in);
    if (c == EOF) return false;
    if (c != '\n') DiscardLine(in);
    return true;
}

bool ReadWord(std::FILE* in, char* buf, int size) {
    std::fflush(stdout);
    int c;
    do c = std::getc(in);
    while (IsBlank(c));
    if (c == EOF) return false;
    int n = 0;
    bool cut = false;
    for (; c != EOF && !IsBlank(c); c = std::getc(in)) {
        if (n < size - 1)
            buf[n++] = char(c);
        else
            cut = true;
    }
    if (size > 0) buf[n] = '\0';
    if (cut) {
        // If the line end itself ended the word, discarding would swallow the following line.
        if (c != EOF && c != '\n') DiscardLine(in);
    } else if (c != EOF) {
        std::ungetc(c, in);
    }
    return true;
}

TReadResult ReadNumber(std::FILE* in, int* value) {
    std::fflush(stdout);
    int c;
    do c = std::getc(in);
    while (IsBlank(c));
    if (c == EOF) return END_OF_INPUT;
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = std::getc(in);
    }
    if (!IsDigit(c)) {
        // After a lone sign the line end is already consumed; discarding here would take the next
        // line.
        if (c == '\n') return NOT_A_NUMBER;
        return c != EOF && DiscardLine(in) ? NOT_A_NUMBER : END_OF_INPUT;
    }
    int magnitude = 0;
    for (; IsDigit(c); c = std::getc(in)) magnitude = AddDigit(magnitude, c);
    if (c != EOF) std::ungetc(c, in);
    *value = negative ? -magnitude : magnitude;
    return NUMBER_READ;
}

int ToNumber(const char* text) {
    while (IsBlank(static_cast<unsigned char>(*text))) text++;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    int magnitude = 0;
    for (; IsDigit(*text); text++) magnitude = AddDigit(magnitude, *text);
    return negative ? -magnitude : magnitude;
}
