#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/fen.h"
#include "core/position.h"

// The position the text sets up, within the usual piece limits; the test fails when the text
// is not one.
inline TPosition Fen(const std::string& text) {
    TPosition p;
    std::string error;
    EXPECT_TRUE(ParseFen(text, p, error)) << text << ": " << error;
    return p;
}
