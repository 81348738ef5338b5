#pragma once

#include <string>
#include <vector>

#include "core/board.h"
#include "core/datafolders.h"

// The endgame databases of quorl: found in the data folder (beside the program, in
// ../share/quorl/egdb from it, or in the user's data directory), or named on the command line
// with --egdb DIR. Without them the program plays as before.

// Takes "--egdb DIR" out of the arguments, opens that folder or else the first data folder
// that holds databases, and hands them to the search. Returns the problems met (each a
// short line); an empty list when all is well or nothing was found.
// A folder kept from an earlier run stands in for --egdb while it is there.
std::vector<std::string> OpenEndgameDatabases(int& argc, char** argv, const std::string& kept = {});

// The largest number of pieces the open databases cover; 0 without databases.
int EndgamePieces();

// True when the computer's move report shows a score from the databases, or the position it
// moved from is one they decide.
bool ScoreFromDatabases(const int* board, TPlayer turn, const char* report);
