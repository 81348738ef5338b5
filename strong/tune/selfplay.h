#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "strong/bitposition.h"
#include "strong/search.h"

// Games of the strong engine against itself (or a variant of it), played by the rules the
// match runner applies: no move loses, the third occurrence of a position or eighty plies
// without a capture or a man's move draw.

namespace strong::tune {

enum class Outcome { WhiteWins, BlackWins, Draw };

struct GameRecord {
    std::vector<Position> positions;  // every position of the game, the start first
    Outcome outcome = Outcome::Draw;
};

// Every opening of plies moves from the start, in the generator's order.
std::vector<std::vector<Move>> Openings(int plies);

// Plays one game from the position after the opening; white and black search with the given
// limits.
GameRecord PlayGame(const std::vector<Move>& opening, Search& white, Search& black,
                    const Limits& limits, int maxPlies = 300);

}  // namespace strong::tune
