#pragma once

// quorl-engine book: builds the strong engine's opening book from the openings (every
// three-ply start unless a file is given) and puts the books of a build's shards together.

// The command as the program's main calls it: the words after "book" ("build …", "merge …",
// "--help"). Returns the exit status: 0 when done, 1 on a failure, 2 for words not understood.
int BookCommand(int argc, const char* const* argv);
