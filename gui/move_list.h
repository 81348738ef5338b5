#pragma once

#include <vector>

#include "platform/panels.h"

class Game;
struct TPdnGame;

// The move list beside the board: the start of the game, then every recorded move, numbered
// in pairs (Black's move and White's answer on one line), with the marks and comments of a
// game read. A move with comments, and a White move without its pair before it, take a line
// of their own. Item i stands for the position after i moves.
std::vector<TListItem> MoveListItems(const Game& record, const TPdnGame* read);
