// The three-move openings file and its lines.
#include "gui/openings.h"

#include <random>

#include "core/movetext.h"
#include "gui/databases.h"

namespace {

// Puts a space before each move except the first; an opening without moves gives an empty string.
std::string MovesText(const TPdnGame& opening) {
    std::string text;
    for (const std::vector<int>& m : opening.moves)
        text += (text.empty() ? "" : " ") + FullMoveText(m.data());
    return text;
}

}  // namespace

// The list is cleared first and filled only after the whole file has passed, so it is empty after
// a failure. One unreadable game rejects the file, and error then names the path and that game's
// number.
bool LoadThreeMoveOpenings(std::vector<TPdnGame>& openings, std::string& error) {
    openings.clear();
    const std::string path = FindDataFile(OPENINGS_FILE_NAME);
    if (path.empty()) {
        error = std::string("The three-move openings (") + OPENINGS_FILE_NAME +
                ") were not found. They are looked for in:";
        for (const std::string& folder : DataFolders()) error += "\n" + folder;
        return false;
    }
    std::string text;
    if (!ReadTextFile(path.c_str(), text, error)) return false;
    std::vector<TPdnGame> games = ReadPdnGames(text);
    for (const TPdnGame& game : games)
        if (!game.error.empty()) {
            error = path + ", game " + std::to_string(game.number) + ": " + game.error;
            return false;
        }
    if (games.empty()) {
        error = path + ": no opening in the file";
        return false;
    }
    openings = std::move(games);
    return true;
}

std::string OpeningLine(const TPdnGame& opening) {
    return std::to_string(opening.number) + ". " + MovesText(opening);
}

std::string OpeningText(const TPdnGame& opening) {
    return "opening " + std::to_string(opening.number) + ": " + MovesText(opening);
}

// Returns an index from 0 to count - 1. The test for 0 is needed because count - 1 would wrap to
// the largest size_t; the 0 returned then is no valid index. The generator is static, so it is
// seeded once and successive calls continue its sequence.
size_t RandomOpening(size_t count) {
    if (count == 0) return 0;
    static std::mt19937 draw{std::random_device{}()};
    return std::uniform_int_distribution<size_t>(0, count - 1)(draw);
}
