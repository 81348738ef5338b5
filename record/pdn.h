#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "core/board.h"

class Game;

// Portable draughts notation for the game files of quorl.

struct TPdnTag {
    std::string name;
    std::string value;
};

// One game of a PDN text as read: its tag pairs, its start and main line, and whatever else
// stood around the moves, so that it can be written back with nothing lost.
struct TPdnGame {
    TPdnGame();

    int number = 0;             // place in its file, from 1
    std::vector<TPdnTag> tags;  // in the order read
    int initialBoard[BOARD_SIZE];
    TPlayer initialSide = BLACK;
    std::vector<std::vector<int>> moves;  // the main line, each move zero-terminated
    std::vector<std::string> written;     // each move as it stood, its marks included
    // notes[0] before the first move, notes[i] after move i: comments ("{...}", ";..."),
    // glyphs ("$1") and variations ("(...)"), each exactly as it stood.
    std::vector<std::vector<std::string>> notes;
    std::string result;  // the termination marker after the moves; empty when there was none
    std::string text;   // the game's text in its file as it stood, from its first token to its last
    std::string error;  // why the game could not be read; empty when it was
    // The blank text around it in its file, so that a collection is written back as it stood:
    // before the first game a byte order mark and blank lines, after each game the blank
    // lines up to the next game or the end of the file.
    std::string before;
    std::string after;

    // The value of a tag, or nullptr.
    const std::string* Tag(std::string_view name) const;
    void SetTag(const std::string& name, const std::string& value);
    // The position after the moves.
    void FinalPosition(int* board, TPlayer& side) const;
    // Gives the record the game's start and moves, all played.
    void Store(Game& game) const;
};

// "1-0" when White has no move at the end (Black's points come first), "0-1" when Black has
// none; empty when the game goes on.
std::string DecidedResult(const int* board, TPlayer side);

// A tag value as it stands between its quotes: a quote, a backslash and a line end (which
// would end the value or its line) each after a backslash, as the reader takes them.
std::string PdnTagText(std::string_view value);

// The tags of a game read, for the same game with other moves: those that tell how the moves
// read ended (Result, Termination, PlyCount) no longer hold and are left out.
std::vector<TPdnTag> TagsForOtherMoves(const std::vector<TPdnTag>& tags);

// Writes the record as one PDN game: the seven usual tag pairs (from tags where given, else
// unknown), GameType 21, a FEN tag unless the game starts from the starting position with
// Black to move, the other tags given, the moves numbered in full notation (every landing
// square) and the result: decided when the side to move has no move, else the Result tag
// given, else "*".
void WritePdn(const Game& game, std::ostream& out, const std::vector<TPdnTag>& tags = {});

// Writes a game read from a PDN text back with its tags, notes and moves as they stood; the
// result as WritePdn chooses it, the marker read standing in for a missing Result tag.
void WritePdnGame(const TPdnGame& game, std::ostream& out);

// Reads the first game of a PDN text into the record, each move matched against the legal
// moves of its position. On failure returns false, says why (with the move number) in error
// and leaves the record as it was. The stream is left at the start of the next game.
bool ReadPdn(std::istream& in, Game& game, std::string& error);
// The same into a game as read, with its tags and notes.
bool ReadPdn(std::istream& in, TPdnGame& game, std::string& error);

// Reads every game of a PDN text. A game that cannot be read is kept with its error and its
// text, and reading goes on at the next game (the next tag line after it).
std::vector<TPdnGame> ReadPdnGames(std::string_view text);
// The same one game at a time, so that only one is held: each is handed to take as soon as it
// is read, and reading stops when take returns false.
void ForEachPdnGame(std::string_view text, const std::function<bool(TPdnGame&)>& take);

// One game of a collection in its place: what stood before and after it, and between them its
// text as it stood, or `written` instead (a PDN game; blank lines at its end give way to those
// after it). The games of ReadPdnGames written in turn give their text back byte for byte.
void WritePdnInPlace(const TPdnGame& game, std::ostream& out);
void WritePdnInPlace(const TPdnGame& game, std::string_view written, std::ostream& out);
// Every game in turn, game `changed` (from 0) as `written`.
void WritePdnCollection(const std::vector<TPdnGame>& games, std::ostream& out,
                        size_t changed = size_t(-1), std::string_view written = {});

// quorl-engine pdn FILE.qrl: prints the game file as PDN on out. Returns the exit status
// (0 on success); a file that cannot be read or is damaged is reported on err.
int PdnExport(const char* qrlPath, std::ostream& out, std::ostream& err);

// quorl-engine pdn --list FILE.pdn: one line per game on out (number, players, event, date,
// result, moves); each game that cannot be read is reported on err with its number. Returns
// 0 when every game was read.
int PdnList(const char* pdnPath, std::ostream& out, std::ostream& err);

// quorl-engine qrl FILE.pdn OUT.qrl [--game N]: converts game N (from 1) of a PDN file to a
// game file. Returns the exit status (0 on success); on any error it is reported on err and
// nothing is written.
int PdnImport(const char* pdnPath, const char* qrlOut, std::ostream& err, int gameNumber = 1);

// The whole of a file, or false with a reason naming it.
bool ReadTextFile(const char* path, std::string& text, std::string& error);
