#pragma once

#include <string>
#include <vector>

// Where the programs look for the opening book when none is named, as for their databases:
// beside the program, in ../share/quorl from it (the installed package, and the build tree,
// which puts a copy there), then in the user's data folder.

namespace strong {

inline constexpr const char* kBookFileName = "quorl.book";

// The places in the order they are tried.
std::vector<std::string> BookPlaces();
// The first of them that is a regular file; empty when none is.
std::string FindBook();

}  // namespace strong
