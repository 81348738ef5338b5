#pragma once

#include <string>

#include "platform/picture.h"
#include "tools/analysis/analysis.h"

// The picture of a game's analysis: the score after every move from Black's side (Black
// ahead up, White ahead down, clamped, a win drawn at the edge), a point for every move, the
// marked ones larger and coloured by their mark, the move numbers along the bottom and the
// players in the title.
TPicture GamePlot(const TPdnGame& game, const TGameAnalysis& analysis, int width, int height);

// Where the picture of game number (from 1) of a file goes: the path itself for one game,
// else the path with "-N" before its extension.
std::string PlotPath(const std::string& path, int number, bool several);
