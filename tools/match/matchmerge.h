#pragma once

#include <cstdio>
#include <string>
#include <vector>

// quorl-engine match merge: one match put together from the PDN files its shards wrote (or
// any runs that share out one match's games). Every game is read back and checked, its
// engines and its place in the list, and replayed: it must start from the opening its round
// was given (of the openings file the match was played from, else every three-ply start), and
// its result and Termination must be what the runner writes where it stops; the score and the
// faults are counted from what the replay bears out. Prints on out what one run of the whole
// list prints at its end, and with pdnPath writes the games there in game order as that run
// would have. Games missing from the list, a game given twice, files from different matches or
// a game that is not what it claims are refused on err, naming the file, the game and its
// round, and nothing is written. Returns the exit status: 0 when the whole match was merged.
int MergeMatch(const std::vector<std::string>& files, const std::string& openingsPath,
               const std::string& pdnPath, std::FILE* out, std::FILE* err);

// The command as "match merge" calls it: the words after "merge".
int MergeCommand(int argc, const char* const* argv);
