/*
 * Puts the games of several PDN files back into one match and counts its score again from the
 * replays. MergeCommand reads the words and calls MergeMatch, which splits each file into game
 * texts, reads tags and moves from each, and files the games by round. Checks on the whole set
 * come first: same engines, same shard layout, no round twice, none missing. Then CheckMatchGame
 * judges each game in round order. The output file is written only after the last game has passed,
 * and the report is printed after that.
 */
#include "tools/match/matchmerge.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>

#include "record/pdn.h"
#include "record/safewrite.h"
#include "tools/io/text.h"
#include "tools/match/matchcheck.h"
#include "tools/match/matchoptions.h"
#include "tools/match/matchscore.h"
#include "tools/match/openings.h"
#include "tools/match/referee.h"

namespace {

// One game of a shard's file, as far as the merge needs it.
struct TShardGame {
    // Gains the round once that is known; errors found before then name only the file and the
    // game.
    std::string where;  // "FILE: game N", for messages
    int round = 0;
    std::string black, white, result, termination;
    // Shard K/N of a match of the given games; 0 in a run of the whole list.
    int shard = 0, shards = 0, games = 0;
    std::string text;  // the game less its Shard and Games tags
    TPdnGame pdn;      // as the PDN reader read it, its moves replayed
};

// A tag pair as the runner writes it, one a line: [Name "value"], \ before " and \.
bool ReadTag(std::string_view line, std::string& name, std::string& value) {
    if (line.size() < 5 || line.front() != '[' || line.back() != ']') return false;
    const size_t space = line.find(' ');
    // Exactly one blank must stand between the name and the opening quote.
    if (space == std::string_view::npos || space + 2 >= line.size() || line[space + 1] != '"')
        return false;
    name = line.substr(1, space - 1);
    value.clear();
    for (size_t i = space + 2; i + 1 < line.size(); i++) {
        // A bare quote closes the value, so only the bracket may follow it.
        if (line[i] == '"') return i + 2 == line.size();
        // The character after a backslash is taken as it is: "a \"b\"" reads as a "b". The bound
        // keeps the closing bracket from being taken as an escaped character.
        if (line[i] == '\\' && i + 2 < line.size()) i++;
        value += line[i];
    }
    // The line ran out before a closing quote.
    return false;
}

// Cuts a PDN text into its games: a game starts at the tag line that follows the moves of the
// one before. Each game ends with one line end.
std::vector<std::string> SplitGames(const std::string& text) {
    std::vector<std::string> games;
    // Starts as true so that the very first tag line opens a game.
    bool inMoves = true;
    for (size_t at = 0; at < text.size();) {
        // A last line without a line end runs to the end of the text; the step past it then ends
        // the loop.
        const size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = std::string_view(text).substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const bool blank = line.find_first_not_of(" \t") == std::string_view::npos;
        const bool tag = !blank && line.front() == '[';
        // Only the first tag line after moves opens a game; the tag lines after it find inMoves
        // false and join it.
        if (tag && inMoves) games.emplace_back();
        if (!blank && !tag) inMoves = true;
        if (tag) inMoves = false;
        if (games.empty() && blank) continue;
        // Text ahead of any tag becomes a game of its own, so that it is read and judged and not
        // silently dropped.
        if (games.empty()) games.emplace_back();
        // Each line gets a plain line end, whatever the file used. ReadGame counts on this when it
        // looks for the end of each line.
        games.back().append(line).append("\n");
    }
    for (std::string& game : games) {
        while (game.size() > 1 && game[game.size() - 2] == '\n') game.pop_back();
    }
    return games;
}

// The Shard tag "K/N" and the Games tag of a shard's game.
bool ReadShard(const std::string& shard, const std::string& games, TShardGame& game) {
    const size_t slash = shard.find('/');
    // The order of the three reads matters, as each number bounds the next: 10 games make 5 pairs,
    // so N is at most 5, and K is at most N.
    return slash != std::string::npos && ParseNumber(games, 1, MAX_MATCH_GAMES, game.games) &&
           ParseNumber(std::string_view(shard).substr(slash + 1), 1, (game.games + 1) / 2,
                       game.shards) &&
           ParseNumber(std::string_view(shard).substr(0, slash), 1, game.shards, game.shard);
}

// The games of the list that a shard plays.
void ShardRange(const TShardGame& game, int shard, int& first, int& end) {
    // Goes through the runner's own ShardGames, so that both cut the list at the same places. Only
    // the three fields that function reads are set.
    TMatchOptions options;
    options.games = game.games;
    options.shards = game.shards;
    options.shard = shard;
    ShardGames(options, first, end);
}

// Engine 0 (the first) has Black in odd rounds.
const std::string& EngineCommand(const TShardGame& game, int engine) {
    // In round 1 engine 0 gets the Black tag and engine 1 the White; in round 2 they change over.
    return (game.round - 1) % 2 == engine ? game.black : game.white;
}

// Reads one game: its tags, and its moves replayed by the PDN reader.
bool ReadGame(const std::string& text, TShardGame& game, std::string& error) {
    {
        std::istringstream in(text);
        std::string why;
        // Held only while the PDN reader replays the moves. The block ends it early because a
        // std::mutex must not be locked again by the thread that holds it.
        std::lock_guard<std::mutex> lock(RulesLock());
        if (!ReadPdn(in, game.pdn, why)) {
            error = why;
            return false;
        }
    }
    // A second pass over the raw lines, which keeps the text as it was written for the merged file
    // and picks out the tags the merge needs.
    std::string round, shard, games;
    bool haveShard = false;
    bool haveResult = false, haveTermination = false;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        const std::string_view line = std::string_view(text).substr(at, end - at);
        at = end + 1;
        std::string name, value;
        if (line.empty() || line.front() != '[') {
            game.text.append(line).append("\n");
            continue;
        }
        if (!ReadTag(line, name, value)) {
            error = "unreadable tag " + std::string(line.substr(0, 40));
            return false;
        }
        // These two lines are left out of game.text, so a merged game reads like one from a run of
        // the whole list.
        if (name == "Shard" || name == "Games") {
            (name == "Shard" ? shard : games) = value;
            // Either tag is enough to demand a valid pair; with neither, the shard fields stay 0.
            haveShard = true;
            continue;
        }
        game.text.append(line).append("\n");
        if (name == "Round") round = value;
        if (name == "Black") game.black = value;
        if (name == "White") game.white = value;
        if (name == "Result") game.result = value, haveResult = true;
        if (name == "Termination") game.termination = value, haveTermination = true;
    }
    if (!ParseNumber(round, 1, MAX_MATCH_GAMES, game.round)) {
        error = "no Round tag with a game number";
        return false;
    }
    if (!haveResult || (game.result != "1-0" && game.result != "0-1" && game.result != "1/2-1/2")) {
        error = "no Result tag with 1-0, 0-1 or 1/2-1/2";
        return false;
    }
    if (!haveTermination) {
        error = "no Termination tag";
        return false;
    }
    if (haveShard && !ReadShard(shard, games, game)) {
        error = "bad Shard or Games tag";
        return false;
    }
    return true;
}

bool ReadFile(const std::string& path, std::string& text, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open the file";
        return false;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // An empty file is no error here: it yields an empty text and so no games, which MergeMatch
    // notices if no other file has one.
    if (in.bad()) {
        error = path + ": cannot read the file";
        return false;
    }
    text = bytes.str();
    return true;
}

}  // namespace

int MergeMatch(const std::vector<std::string>& files, const std::string& openingsPath,
               const std::string& pdnPath, std::FILE* out, std::FILE* err) {
    auto fail = [err](const std::string& why) {
        std::fprintf(err, "match merge: %s\n", why.c_str());
        return 1;
    };
    for (const std::string& file : files) {
        std::error_code ec;
        // The error code keeps this from throwing. An output that does not exist yet compares as
        // false, so it is no clash.
        if (!pdnPath.empty() && std::filesystem::equivalent(file, pdnPath, ec))
            return fail(pdnPath + ": the merged games would overwrite a shard's file");
    }
    // The openings the match was played from, as the runner reads them.
    std::vector<TOpening> openings;
    if (openingsPath.empty()) {
        openings = ThreePlyOpenings();
    } else {
        std::string error;
        if (!LoadOpenings(openingsPath, openings, error)) return fail(error);
    }
    std::vector<TShardGame> all;
    for (const std::string& file : files) {
        std::string text, error;
        if (!ReadFile(file, text, error)) return fail(error);
        const std::vector<std::string> texts = SplitGames(text);
        for (size_t n = 0; n < texts.size(); n++) {
            TShardGame game;
            game.where = file + ": game " + std::to_string(n + 1);
            if (!ReadGame(texts[n], game, error)) return fail(game.where + ": " + error);
            game.where += " (round " + std::to_string(game.round) + ")";
            // Without an output file the text is never used again, so its memory is given up.
            if (pdnPath.empty()) game.text.clear();
            all.push_back(std::move(game));
        }
    }
    if (all.empty()) return fail("no games in the files");

    const TShardGame& model = all.front();
    // Holds pointers into all, as model is a reference into it, so all must not grow or be
    // reordered from here on.
    std::map<int, const TShardGame*> byRound;
    for (const TShardGame& game : all) {
        // Engines are compared by their place in the match and not by colour, since the colours
        // change over each round.
        if (EngineCommand(game, 0) != EngineCommand(model, 0) ||
            EngineCommand(game, 1) != EngineCommand(model, 1))
            return fail(game.where + ": other engines than in " + model.where);
        // The shard's own number may differ. A sharded game and one from a whole run do not mix,
        // since the latter has 0 here.
        if (game.shards != model.shards || game.games != model.games)
            return fail(game.where + ": of another match than " + model.where +
                        " (its Shard or Games tag differs)");
        if (game.shards > 0) {
            int first = 0, end = 0;
            ShardRange(game, game.shard, first, end);
            // first and end count from 0 with end left out, while rounds count from 1. Shard 2 of
            // 3 over 10 games has first 2 and end 6, which is rounds 3 to 6.
            if (game.round <= first || game.round > end)
                return fail(game.where + ": round " + std::to_string(game.round) +
                            " is not one of shard " + std::to_string(game.shard) + "/" +
                            std::to_string(game.shards) + "'s");
        }
        // emplace leaves an earlier entry in place, so known still points at the game that had the
        // round first.
        const auto [known, added] = byRound.emplace(game.round, &game);
        if (!added)
            return fail("round " + std::to_string(game.round) + " twice: in " +
                        known->second->where + " and " + game.where);
    }
    // Every game of the list, from the first round to the last.
    const int total = model.games > 0 ? model.games : byRound.rbegin()->first;
    if (int(byRound.size()) < total) {
        // Ends within the list, because fewer rounds than total are present.
        int missing = 1;
        while (byRound.count(missing) != 0) missing++;
        std::string which = "round " + std::to_string(missing);
        // Does nothing for a run of the whole list, where shards is 0.
        for (int k = 1; k <= model.shards; k++) {
            int first = 0, end = 0;
            ShardRange(model, k, first, end);
            if (missing > first && missing <= end)
                which += " of shard " + std::to_string(k) + "/" + std::to_string(model.shards);
        }
        return fail(std::to_string(total - int(byRound.size())) + " of the " +
                    std::to_string(total) + " games missing, the first " + which);
    }

    TMatchScore score;
    TFaultCounts faults;
    // Collected in round order, which is the map's order and not that of the files.
    std::string merged;
    // Each game counts as its replay shows it, or the merge counts nothing.
    for (const auto& [round, game] : byRound) {
        TCheckedGame checked;
        const std::string why = CheckMatchGame(game->pdn, round, openings, checked);
        if (!why.empty()) {
            std::string hint;
            if (checked.otherOpening && openingsPath.empty())
                hint = "; a match played with --openings is merged with the same --openings";
            return fail(game->where + ": " + why + hint);
        }
        // Turns colours into engines: in round 2 Black is engine 1, so a win for White counts as a
        // win for engine 0, the first.
        const int blackEngine = (round - 1) % 2;
        const int winner = checked.outcome == TOutcome::BlackWins   ? blackEngine
                           : checked.outcome == TOutcome::WhiteWins ? 1 - blackEngine
                                                                    : -1;
        (winner == 0 ? score.wins : winner == 1 ? score.losses : score.draws)++;
        if (checked.fault.fault != TFault::None)
            faults.Add(checked.fault.side == BLACK ? blackEngine : 1 - blackEngine,
                       checked.fault.fault);
        // The text already ends with one line end, so this adds the blank line between games.
        if (!pdnPath.empty()) merged += game->text + "\n";
    }
    std::string error;
    // Written ahead of the report, so a failed write prints no score.
    if (!pdnPath.empty() && !SafeWriteFile(pdnPath, merged, &error)) return fail(error);
    PrintMatchReport(out, score, faults);
    return 0;
}

int MergeCommand(int argc, const char* const* argv) {
    const char* usage =
        "usage: quorl-engine match merge FILE.pdn ... [--openings FILE] [--pgn OUT.pdn]\n";
    if (argc == 1 && std::string_view(argv[0]) == "--help") {
        std::fputs(usage, stdout);
        std::fputs(
            "\n"
            "Every game is replayed: it must start from the opening its round was given,\n"
            "of the --openings file the match was played with (else every three-ply\n"
            "start), and end as its Result and Termination say. One game that does not\n"
            "refuses the whole merge, and nothing is written.\n",
            stdout);
        return 0;
    }
    std::vector<std::string> files;
    std::string pdnPath, openingsPath;
    for (int i = 0; i < argc; i++) {
        const std::string_view word = argv[i];
        const bool valued = word == "--pgn" || word == "--openings";
        if (valued && i + 1 < argc) {
            (word == "--pgn" ? pdnPath : openingsPath) = argv[++i];
        } else if (word.substr(0, 2) == "--") {
            std::fprintf(stderr, "match merge: %s\n",
                         (valued ? std::string(word) + " needs a value"
                                 : "unknown option " + std::string(word))
                             .c_str());
            // An empty list leads to the usage text and status 2 below, even if files were named
            // before the bad word.
            files.clear();
            break;
        } else {
            files.emplace_back(word);
        }
    }
    if (files.empty()) {
        std::fputs(usage, stderr);
        return 2;
    }
    return MergeMatch(files, openingsPath, pdnPath, stdout, stderr);
}
