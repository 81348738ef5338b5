#pragma once

#include <iosfwd>
#include <string>

class Game;

// The game file (*.qrl) on binary streams: version, side, the board bytes of squares 10..44
// and their sum, the move count, every move as its square bytes and a 0, the sum of the
// move bytes, a line feed and the file type text. Ints are 4-byte little-endian on every host.

// Writes the record; the stream is not checked.
std::ostream& operator<<(std::ostream& out, const Game& game);

// Reads a file into the record, all its moves played. A damaged file is answered with
// Game::CorruptedFile: no moves, the previous initial position kept.
std::istream& operator>>(std::istream& in, Game& game);

// The reader without the message box, for callers that report on their own: on a damaged
// file returns false with the record as operator>> leaves it and a short reason in error.
// Beyond the sums it replays the moves: each must be a legal move of its position. A move
// count larger than the rest of the file can hold is refused before anything is kept.
bool ReadGameFile(std::istream& in, Game& game, std::string& error);
bool ReadGameFile(std::istream& in, Game& game);
