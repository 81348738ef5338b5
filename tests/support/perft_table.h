#pragma once

// Leaf counts of the rules, held by both move generators: from the start, a forced capture,
// a king's two loops over the same pieces, and sides without a move.
struct TPerftCase {
    const char* fen;
    int depth;
    long long leaves;
};

inline constexpr TPerftCase PERFT_TABLE[] = {
    {"B:W21-32:B1-12", 0, 1},
    {"B:W21-32:B1-12", 1, 7},
    {"B:W21-32:B1-12", 2, 49},
    {"B:W21-32:B1-12", 3, 302},
    {"B:W21-32:B1-12", 4, 1469},
    {"B:W21-32:B1-12", 5, 7361},
    {"B:W21-32:B1-12", 6, 36768},
    {"B:W21-32:B1-12", 7, 179740},
    {"B:W21-32:B1-12", 8, 845931},
    {"B:W21-32:B1-12", 9, 3963680},
    {"W:W21-32:B1-12", 1, 7},
    {"W:W16,32:B11", 1, 1},         // a forced capture
    {"W:WK19:B14,15,22,23", 1, 2},  // two king loops, both counted
    {"W:WK19:B14,15,22,23", 2, 0},  // nothing left to move
    {"B:W:B", 3, 0},                // no pieces, no moves
    {"B:W:B", 0, 1},
};
