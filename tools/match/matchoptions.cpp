/*
 * Turns the command's words into a TMatchOptions and works out which games a shard plays.
 * ParseMatchOptions takes the words two at a time, checks each value on its own, and leaves the
 * rules that join several options until all are read, since they may come in any order. ShardGames
 * then relies on those rules: at least one pair of games for each shard, and a shard number from 1
 * to shards.
 */
#include "tools/match/matchoptions.h"

#include <algorithm>
#include <string_view>

#include "tools/io/text.h"

namespace {

const int MAX_CONCURRENCY = 256;

}  // namespace

bool ParseMatchOptions(int argc, const char* const* argv, TMatchOptions& options,
                       std::string& error) {
    // Starts again from the defaults. The same is not done for error, which must come in empty,
    // because the result at the end is whether it still is.
    options = TMatchOptions();
    int engines = 0;
    bool haveGames = false, haveTime = false;
    for (int i = 0; i < argc; i++) {
        const std::string_view name = argv[i];
        // Every option takes a value, so a lone last word is an error; the wording depends on
        // whether it looks like an option.
        if (i + 1 >= argc) {
            error = std::string(name) + " needs a value";
            if (name.substr(0, 2) != "--") error = "unknown option " + std::string(name);
            return false;
        }
        // The next word is taken as it is, even one that begins with two dashes.
        const char* value = argv[++i];
        if (name == "--engine") {
            // Keeps the index within the two entries of engines. Other options may be repeated,
            // and the last one counts.
            if (engines == 2) {
                error = "--engine given more than twice";
                return false;
            }
            options.engines[engines++] = value;
        } else if (name == "--games") {
            if (!ParseNumber(value, 1, MAX_MATCH_GAMES, options.games)) {
                error = "--games needs a number from 1 to " + std::to_string(MAX_MATCH_GAMES);
                return false;
            }
            haveGames = true;
        } else if (name == "--movetime") {
            if (!ParseNumber(value, 1, 3600000, options.moveTime)) {
                error = "--movetime needs milliseconds from 1 to 3600000";
                return false;
            }
            haveTime = true;
        } else if (name == "--concurrency") {
            if (!ParseNumber(value, 1, MAX_CONCURRENCY, options.concurrency)) {
                error = "--concurrency needs a number from 1 to " + std::to_string(MAX_CONCURRENCY);
                return false;
            }
        } else if (name == "--openings") {
            options.openings = value;
        } else if (name == "--pgn") {
            options.pdnPath = value;
        } else if (name == "--shard") {
            const std::string_view text = value;
            // N is read before K because it is K's upper bound. Whether N suits the number of
            // games is checked after the loop, as --games may still follow.
            const size_t slash = text.find('/');
            if (slash == std::string_view::npos ||
                !ParseNumber(text.substr(slash + 1), 1, MAX_MATCH_GAMES, options.shards) ||
                !ParseNumber(text.substr(0, slash), 1, options.shards, options.shard)) {
                error = "--shard needs K/N, part K of N parts, 1 <= K <= N";
                return false;
            }
        } else {
            error = "unknown option " + std::string(name);
            return false;
        }
    }
    if (engines != 2)
        error = "two --engine commands are needed";
    else if (!haveGames)
        error = "--games is needed";
    else if (!haveTime)
        error = "--movetime is needed";
    else if (options.shards > (options.games + 1) / 2)
        error = "--shard " + std::to_string(options.shard) + "/" + std::to_string(options.shards) +
                ": more parts than the " + std::to_string((options.games + 1) / 2) +
                " pairs of games (an opening with each colour) of --games " +
                std::to_string(options.games);
    else if (options.shards > 0 && options.pdnPath.empty())
        error = "--shard needs --pgn, the file its games are merged from";
    return error.empty();
}

void ShardGames(const TMatchOptions& options, int& first, int& end) {
    first = 0;
    end = options.games;
    if (options.shards <= 0) return;
    // Wide enough for the products below: 500000 shards times 500000 pairs would overflow an int.
    const long long pairs = (options.games + 1) / 2;
    // Rounds down in pairs and then doubles, so a shard starts on an even index. The end uses the
    // same formula with the next number, so neighbours meet without gap or overlap.
    first = int(2 * ((options.shard - 1) * pairs / options.shards));
    // The cap matters for an odd number of games, where the last pair is half there: 7 games in 2
    // shards give 0 to 4 and 4 to 7, not 8.
    end = std::min(options.games, int(2 * (options.shard * pairs / options.shards)));
}
