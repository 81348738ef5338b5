#pragma once

#include <cstdio>

// The command line of quorl-engine: its help, its version and the options taken before the
// protocol or bench.

// The synopsis, for a command line that is not understood; returns the exit status 2.
int Usage(std::FILE* err);
// The synopsis with every command and option explained.
void PrintHelp(std::FILE* out);
// "quorl-engine VERSION".
void PrintVersion(std::FILE* out);

// Applies --threads N and --hash MB, given in any order before the command, and moves past
// them. 0 when they are applied; otherwise the exit status after a message on err: 2 for a
// wrong value, 1 when the threads or the table cannot be had (the old ones are kept).
int ApplyOptions(int& argc, char**& argv, std::FILE* err);
