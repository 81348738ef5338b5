#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "record/pdn.h"

// The three-move openings tournaments draw from: quorl ships every three-ply start of the
// rules as a PDN file, numbered as the match runner plays them, found where the program finds
// its data (DataFolders).
inline constexpr const char OPENINGS_FILE_NAME[] = "three-move-openings.pdn";

// Reads the openings file; false, with why in words, when it is not found or a game of it
// cannot be read.
bool LoadThreeMoveOpenings(std::vector<TPdnGame>& openings, std::string& error);

// "12. 9-13 22-18 10-15", the number its place in the file.
std::string OpeningLine(const TPdnGame& opening);
// "opening 12: 9-13 22-18 10-15".
std::string OpeningText(const TPdnGame& opening);

// One of count, drawn afresh each time.
size_t RandomOpening(size_t count);
