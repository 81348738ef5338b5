#pragma once

#include <cstdio>

// Reading the player's answers. Every function first flushes standard output, so that a
// prompt is out before we wait, and none of them writes past the buffer it is given.

// Room for one answer; the excess of a longer line or word is dropped.
const int INPUT_BUFFER_LENGTH = 128;

// One line without its line end; the excess of an overlong line is discarded with it.
// False at end of input when not even an empty line could be read.
bool ReadLine(std::FILE* in, char* buf, int size);

// Reads and discards one line of any length. False at end of input with nothing read.
bool SkipLine(std::FILE* in);

// The next blank-delimited word, skipping white space and line ends before it. The blank
// or line end after the word stays unread; an overlong word is cut and the rest of its
// line discarded. False at end of input before a word starts.
bool ReadWord(std::FILE* in, char* buf, int size);

enum TReadResult { NUMBER_READ, NOT_A_NUMBER, END_OF_INPUT };

// A decimal number read as a token: white space and line ends skipped, an optional sign,
// the digits; the first character after the digits stays unread. Input that does not start
// a number is discarded up to and including its line end (NOT_A_NUMBER). Values beyond the
// int range saturate.
TReadResult ReadNumber(std::FILE* in, int* value);

// Decimal conversion of an answer: leading blanks, an optional sign, the digits up to the
// first non-digit; no digits give 0. Saturates like ReadNumber.
int ToNumber(const char* text);
