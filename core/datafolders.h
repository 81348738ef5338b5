#pragma once

#include <string>
#include <vector>

// The folders the programs look for their data in (the endgame databases, the opening book,
// the openings), in this order: the program's own, ../share/quorl from it (the installed
// package, and the build tree, which puts a copy there), and quorl/ in the user's data
// directory ($XDG_DATA_HOME, else ~/.local/share).
std::vector<std::string> DataFolders();

// The first regular file of that name in those folders; empty when there is none.
std::string FindDataFile(const std::string& name);
