#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "core/board.h"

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

// Engine text quoted in a report line and a tag is cut to this length ("..." follows).
const size_t MAX_QUOTED = 40;
// The text made fit for both: each byte outside printable ASCII becomes '?'.
std::string Quoted(std::string_view text);

// A game's result; its Result tag gives Black's points first.
enum class TOutcome { BlackWins, WhiteWins, Draw };
inline TOutcome WinFor(TPlayer side) {
    return side == BLACK ? TOutcome::BlackWins : TOutcome::WhiteWins;
}
// "1-0", "0-1" or "1/2-1/2".
const char* ResultText(TOutcome outcome);

// What the Termination tag of a game says of the engine that lost it by a fault.
struct TFaultEnding {
    TPlayer side = BLACK;  // the engine's side
    TFault fault = TFault::None;
    // Found before the first move: the engine did not get ready for the game.
    bool beforeGame = false;
    // A move the engine gave that is none: the text quoted, whether it fits several moves
    // (else it fits none), and whether the quote is cut short.
    bool quotesMove = false;
    bool ambiguous = false;
    std::string move;
    bool moveCut = false;
};

// A game an engine lost by a fault ends "Black's engine …" or "White's engine …" (its
// Termination tag). Reads what the runner wrote back from that text; fault None for a game
// that ended by the rules. False for an engine's fault of a kind this runner does not write.
bool ReadTermination(std::string_view termination, TFaultEnding& ending);

// The end of a match's report: a line per engine on its faults, then the score line.
void PrintMatchReport(std::FILE* out, const TMatchScore& score, const TFaultCounts& faults);
