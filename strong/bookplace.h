#pragma once

#include <string>
#include <vector>

// Where the programs look for the strong engine's opening book and network when none is named,
// as for their databases: beside the program, in ../share/quorl from it (the installed package,
// and the build tree, which puts a copy there), then in the user's data folder.

namespace strong {

inline constexpr const char* kBookFileName = "quorl.book";
// The network the package ships; its number goes up with a new file format.
inline constexpr const char* kNetFileName = "quorl-1.qnet";

// The places of a file of that name in the order they are tried.
std::vector<std::string> DataPlaces(const char* name);
std::vector<std::string> BookPlaces();
// The first of them that is a regular file; empty when none is.
std::string FindBook();
std::string FindNet();

}  // namespace strong
