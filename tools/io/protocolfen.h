#pragma once

#include <string>
#include <string_view>

#include "core/fen.h"

// The position text that `position fen` takes: a position a game can reach, so no more than
// 12 pieces a side. The match runner holds its openings to the same test, so that no engine
// is sent a position it must refuse.
inline bool ParseProtocolFen(std::string_view text, TPosition& position, std::string& error) {
    return ParseFen(text, position, error, TPieceLimit::TwelvePerSide);
}
