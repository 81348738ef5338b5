#pragma once

#include <string>
#include <vector>

#include "core/board.h"

class Game;
struct TPdnGame;

// The game's moves as the move list shows them and a screen reader reads them: numbered in
// pairs, Black's move and White's answer sharing a number, with the marks and comments of the
// game read from a PDN file while the record's moves are those read.

struct TMoveEntry {
    int ply = 0;     // moves played to stand after it; 0 is the start of the game
    int number = 0;  // the pair's number, from 1
    TPlayer side = BLACK;
    std::string move;                   // every landing square: "15x24x31"
    std::string spoken;                 // with what it takes: "15x24x31, captures 19, 28"
    std::string marks;                  // "!", "?!"; of a game read only
    std::vector<std::string> comments;  // the text of its comments, one a comment
};

// The start (ply 0, with the comments before the first move) and every recorded move, also
// those after the current position. A game read gives the marks and comments of the moves
// that agree with it from its start; nullptr: none.
std::vector<TMoveEntry> MoveEntries(const Game& record, const TPdnGame* read);

// What the list shows: "start", "1. 11-15", "23-19" when it follows its pair's Black move on
// the same line, "1... 23-19" when it does not; marks after the move and comments in braces.
std::string EntryText(const TMoveEntry& entry, bool followsItsPair);
// What a screen reader says: "start of the game", "1, black 11-15, good move; comment: ...".
std::string EntrySpoken(const TMoveEntry& entry);

// The status line after a jump to a move: "position after 3. 11-15", "position after
// 3... 23-19", "position at the start".
std::string PositionText(const Game& record, int ply);

// The last moves up to the current position: "last 2 moves: 1, black 11-15; 1, white
// 23-19", "no move yet". At most count moves.
std::string HistoryText(const Game& record, int count = 10);
