#pragma once

#include <string>

// What quorl-engine match is asked to play, read from the words after "match".

// The most games a match plays.
const int MAX_MATCH_GAMES = 1000000;

struct TMatchOptions {
    std::string engines[2];  // each a command line, split into words without a shell
    int games = 0;
    int moveTime = 0;      // milliseconds a move, sent as go movetime
    std::string openings;  // a PDN or position-text file; empty for every three-ply start
    int concurrency = 1;   // games played at once, each by its own pair of processes
    std::string pdnPath;   // where the games are written; empty for nowhere
    // --shard K/N: only part K (1 to N) of the game list is played; 0/0 for the whole list.
    int shard = 0;
    int shards = 0;
};

// Reads the words after "match". False with the reason in error.
bool ParseMatchOptions(int argc, const char* const* argv, TMatchOptions& options,
                       std::string& error);

// The games first to end - 1 (numbered from 0) of the list that the options' shard plays.
// The list is cut into N runs of whole pairs of games (an opening with each colour), as even
// as they come, so that every shard plays each of its openings with both colours.
void ShardGames(const TMatchOptions& options, int& first, int& end);
