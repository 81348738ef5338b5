#pragma once

#include <iosfwd>
#include <string>

class Game;

// Portable draughts notation for the game files of quorl.

// Writes the record as one PDN game: the usual tag pairs, GameType 21, a FEN tag unless the
// game starts from the starting position with Black to move, the moves numbered in full
// notation (every landing square) and the result "*".
void WritePdn(const Game& game, std::ostream& out);

// Reads the first game of a PDN text into the record, each move matched against the legal
// moves of its position. On failure returns false, says why (with the move number) in error
// and leaves the record as it was.
bool ReadPdn(std::istream& in, Game& game, std::string& error);

// quorl-engine pdn FILE.qrl: prints the game file as PDN on out. Returns the exit status
// (0 on success); a file that cannot be read or is damaged is reported on err.
int PdnExport(const char* qrlPath, std::ostream& out, std::ostream& err);

// quorl-engine qrl FILE.pdn OUT.qrl: converts the first game of a PDN file to a game file.
// Returns the exit status (0 on success); on any error it is reported on err and nothing is
// written.
int PdnImport(const char* pdnPath, const char* qrlOut, std::ostream& err);
