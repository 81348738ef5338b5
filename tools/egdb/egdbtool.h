#pragma once

#include <string_view>

#include "core/fen.h"
#include "tools/io/output.h"

// quorl-engine egdb build DIR [--pieces N] [--threads T] [--memory GB]; returns the exit status.
int EgdbCommandLine(int argc, char** argv);

// Opens the databases in dir for probe and for the search, replacing any open before. Each
// unusable slice is named in an error line.
void EgdbOpen(std::string_view dir, TOutput& out);

// Prints "probe win|loss|draw|unknown" for the side to move.
void EgdbProbe(const TPosition& position, TOutput& out);

// The protocol's egdb, egdb-cache and probe commands; false for any other command.
bool IsEgdbCommand(std::string_view command);
void EgdbCommand(std::string_view command, std::string_view args, const TPosition& position,
                 TOutput& out);
