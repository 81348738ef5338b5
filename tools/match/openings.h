#pragma once

#include <string>
#include <vector>

#include "core/fen.h"

// Where a match game starts: a position and the moves played from it before the engines take
// over (full move text).
struct TOpening {
    TPosition start;
    std::vector<std::string> moves;
};

// The opening that game `game` of a match (from 0) starts from, of `count`: each is played
// twice, once with either colour, then the next, the list taken again from its start when the
// games outnumber it.
size_t GameOpening(int game, size_t count);

// Every distinct position three plies from the starting position, each with the first line of
// play that reaches it, in the move generator's order.
std::vector<TOpening> ThreePlyOpenings();

// The openings of a file: the games of a PDN file (each its FEN tag or the starting position,
// and its moves), or a position-text file with one position a line, perhaps followed by moves
// ("B:W21-32:B1-12 11-15 23-19"); blank lines and lines starting with # are skipped. Every
// position must be one `position fen` takes, every move legal, and no opening may end the
// game. False with the reason, naming the game or line, in error.
bool LoadOpenings(const std::string& path, std::vector<TOpening>& openings, std::string& error);
