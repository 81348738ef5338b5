#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "tools/data/trainingdata.h"

class TEgdb;
struct TPdnGame;

// From self-play games to training records: the quiet positions (the side to move has a move
// and no capture) of every game that the rules ended, each once, with the game's result for
// its side to move; then the databases' exact value where they cover it, and a search score.

struct TCollectStats {
    int games = 0;             // games read
    int unreadable = 0;        // games the PDN reader refused
    int unfinished = 0;        // games not ended by the rules (a fault, an unfinished game)
    long long positions = 0;   // quiet positions met, repeats included
    long long duplicates = 0;  // of those, positions met before
};

// Gathers the quiet positions of games, each position once (a position met again, in the same
// game or another, keeps its first game's result), from ply minPly of each game on.
class TPositionCollector {
  public:
    explicit TPositionCollector(int fromPly) : minPly(fromPly) {}
    // Adds the games of a PDN text.
    void Add(std::string_view pdnText);
    // Positions of records made before (another file) are not taken again.
    void Exclude(const std::vector<training_data::Record>& known);
    std::vector<training_data::Record>& Records() { return records; }
    const TCollectStats& Stats() const { return stats; }

  private:
    void AddGame(const TPdnGame& game);

    int minPly;
    std::vector<training_data::Record> records;
    std::unordered_set<uint64_t> seen;
    TCollectStats stats;
};

// Sets the exact value of every record the databases cover; returns how many.
long long LabelFromDatabases(const TEgdb& databases, std::vector<training_data::Record>& records);

struct TScoreOptions {
    std::vector<std::string> engine;  // the engine's program and arguments
    int depth = 10;
    int workers = 4;
    bool skipExact = true;  // records with an exact value are not searched
    // Called now and then from the calling thread with the records searched so far.
    std::function<void(long long done, long long total)> progress;
};

// Searches each record's position to the depth with engines speaking the line protocol, one
// process a worker, and sets its score. A position an engine fails on (it ends, hangs, or
// answers with an error) is left without a score, the engine started afresh. False with the
// reason when no engine can be started at all.
bool ScoreWithEngine(const TScoreOptions& options, std::vector<training_data::Record>& records,
                     long long& scored, std::string& error);

// The score of a protocol report line ("info 11-15  Score=-35  Depth:…"), a won game found
// ("Score=win in 7", "score win 7") kWinScore less its plies, a lost one the negative; false
// without one. Both engines' reports are read: "Score=35" and "score 35".
constexpr int kWinScore = 10000;
bool ScoreOfReport(std::string_view line, int& score);
