#pragma once

#include <cstdio>

#include "engine/search.h"

// The command line of quorl-engine: its help, its version and the options taken before the
// protocol or bench.

// The synopsis, for a command line that is not understood; returns the exit status 2.
int Usage(std::FILE* err);
// The synopsis with every command and option explained.
void PrintHelp(std::FILE* out);
// "quorl-engine VERSION".
void PrintVersion(std::FILE* out);

// The usage of one command ("bench", "pdn", "qrl" or "annotate"), for its --help; false for
// another command, which prints its own.
bool PrintCommandHelp(const char* command, std::FILE* out);

// The engine named by --engine, if it was, and the book of --book FILE|off.
struct TEngineOption {
    bool given = false;
    TEngineKind kind = TEngineKind::Strong;
    const char* book = nullptr;
    const char* net = nullptr;
};

// Reads --threads N, --hash MB, --egdb-cache MB, --egdb DIR and --engine classic|strong, in any
// order before the command (the last of a repeated one holds), moves past them and applies the
// first three; egdb is the folder given, else null, and the engine goes to *engine when asked
// for. 0 when done; otherwise the exit status after a message on err, with nothing applied for
// a wrong value (2), or the old threads, table and cache kept when they cannot be had (1).
int ApplyOptions(int& argc, char**& argv, std::FILE* err, const char*& egdb,
                 TEngineOption* engine = nullptr);

// The strong engine's opening book for the protocol: the file of --book, none for "off", else
// the one found where the programs look (a damaged one is told on err and left out). 0 when
// done; 1, after the message, when the file named cannot be read.
int OpenBook(const char* book, std::FILE* err);

// The strong engine's evaluation: the network of --net FILE, the hand evaluation for "off",
// else, where shipped asks for it, the network the package ships (one missing or damaged is
// told on err and the hand evaluation used). 0 when done; 1, after the message, when the file
// named cannot be read.
int OpenNetwork(const char* net, bool shipped, std::FILE* err);
