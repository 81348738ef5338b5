#pragma once

#include <cstdio>
#include <string>
#include <vector>

// quorl-engine match merge: one match put together from the PDN files its shards wrote (or
// any runs that share out one match's games). Every game is read back and checked, its
// engines, its place in the list and its result; the faults are counted from the Termination
// tags. Prints on out what one run of the whole list prints at its end, and with pdnPath
// writes the games there in game order as that run would have. Games missing from the list,
// a game given twice, or files from different matches are refused on err. Returns the exit
// status: 0 when the whole match was merged.
int MergeMatch(const std::vector<std::string>& files, const std::string& pdnPath, std::FILE* out,
               std::FILE* err);

// The command as "match merge" calls it: the words after "merge".
int MergeCommand(int argc, const char* const* argv);
