#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "board.h"

// Wins, draws and losses of the first engine.
struct TMatchScore {
    int wins = 0;
    int draws = 0;
    int losses = 0;
};

// What an engine lost a game by.
enum class TFault { None, Crash, Hang, Illegal };

// Each engine's games lost by a crash, a hang and an illegal move.
struct TFaultCounts {
    int counts[2][3] = {};
    void Add(int engine, TFault fault) {
        if (fault != TFault::None) counts[engine][int(fault) - 1]++;
    }
};

// "score W-D-L P% elo E ±M": the first engine's points in per cent and the logistic Elo
// difference with its 95% margin; an Elo or a margin that no finite number fits is "inf", and
// so is the margin of games that all ended alike, whose spread bounds nothing.
std::string ScoreLine(const TMatchScore& score);

// A game an engine lost by a fault ends "Black's engine …" or "White's engine …" (its
// Termination tag). Reads the side and the fault back from that text; fault None for a game
// that ended by the rules. False for an engine's fault of a kind this runner does not write.
bool ReadTermination(std::string_view termination, TPlayer& side, TFault& fault);

// The end of a match's report: a line per engine on its faults, then the score line.
void PrintMatchReport(std::FILE* out, const TMatchScore& score, const TFaultCounts& faults);
