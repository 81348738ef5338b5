#pragma once

#include <cstdio>
#include <string>

// quorl-engine match: two engines that speak the line protocol play each other.

struct TMatchOptions {
    std::string engines[2];  // each a command line, split into words without a shell
    int games = 0;
    int moveTime = 0;      // milliseconds a move, sent as go movetime
    std::string openings;  // a PDN or position-text file; empty for every three-ply start
    int concurrency = 1;   // games played at once, each by its own pair of processes
    std::string pdnPath;   // where the games are written; empty for nowhere
};

// Reads the words after "match". False with the reason in error.
bool ParseMatchOptions(int argc, const char* const* argv, TMatchOptions& options,
                       std::string& error);

// Wins, draws and losses of the first engine.
struct TMatchScore {
    int wins = 0;
    int draws = 0;
    int losses = 0;
};

// "score W-D-L P% elo E ±M": the first engine's points in per cent and the logistic Elo
// difference with its 95% margin; an Elo or a margin that no finite number fits is "inf", and
// so is the margin of games that all ended alike, whose spread bounds nothing.
std::string ScoreLine(const TMatchScore& score);

// Plays the match, reports on out (a progress line when out is a terminal, then a line per
// engine on its faults and the score line) and says on err what stopped it. Returns the exit
// status: 0 when every game was played.
int RunMatch(const TMatchOptions& options, std::FILE* out, std::FILE* err);

// The command as the program's main calls it: the words after "match".
int MatchCommand(int argc, const char* const* argv);
