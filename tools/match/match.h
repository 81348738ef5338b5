#pragma once

#include <cstdio>
#include <string>

#include "tools/match/matchoptions.h"
#include "tools/match/matchscore.h"

// quorl-engine match: two engines that speak the line protocol play each other.

// Plays the match, reports on out (a progress line when out is a terminal, then a line per
// engine on its faults and the score line) and says on err what stopped it. Returns the exit
// status: 0 when every game was played.
int RunMatch(const TMatchOptions& options, std::FILE* out, std::FILE* err);

// The command as the program's main calls it: the words after "match" (also "merge …").
int MatchCommand(int argc, const char* const* argv);
