#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/fen.h"
#include "strong/bitmovegen.h"
#include "strong/bitmovetext.h"
#include "strong/bitposition.h"
#include "strong/search.h"

// Positions and moves by their text, for the search's tests.

namespace strong {

inline Position FromFen(const std::string& fen) {
    TPosition core;
    std::string error;
    if (!ParseFen(fen, core, error, TPieceLimit::Any)) {
        ADD_FAILURE() << fen << ": " << error;
        return Position::Start();
    }
    return Position::FromCore(core);
}

// The move the text names in the position; the test fails when there is none.
inline Move MoveOf(const Position& p, const std::string& text) {
    MoveList list;
    GenerateMoves(p, list);
    Move m{};
    if (MatchMoveText(text, p, list, &m) != TMoveMatch::Found)
        ADD_FAILURE() << text << " is not a move of " << FormatFen(p.ToCore());
    return m;
}

inline bool IsLegal(const Position& p, const Move& m) {
    MoveList list;
    GenerateMoves(p, list);
    for (const Move& legal : list)
        if (legal == m) return true;
    return false;
}

inline Result SearchToDepth(Search& search, const Position& p, int depth) {
    Limits limits;
    limits.depth = depth;
    return search.Run(p, limits, nullptr, nullptr, nullptr);
}

}  // namespace strong
