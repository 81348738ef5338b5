/*
 * Chooses the folder of endgame databases at startup, installs it for the search, and answers
 * questions about what is installed. The two options are cut out of argc and argv in place, so
 * code reading the arguments later does not meet them. A folder named there comes first, then the
 * kept one, then the data folders. Problems are collected as text and stop nothing.
 */
#include "gui/databases.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "egdb/cache.h"
#include "egdb/probe.h"
#include "engine/endgame.h"

namespace {

bool IsFolder(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The value of the first `option VALUE` on the command line, taken out of it; empty without one.
std::string TakeOption(int& argc, char** argv, const char* option) {
    std::string value;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], option) != 0) continue;
        if (i + 1 < argc) value = argv[i + 1];
        const int take = i + 1 < argc ? 2 : 1;
        // Moves the closing null pointer down too. With argc 4 and the option at 1, argv[3] and
        // argv[4] go to 1 and 2, and argc becomes 2.
        for (int j = i; j + take <= argc; j++) argv[j] = argv[j + take];
        argc -= take;
        break;
    }
    return value;
}

}  // namespace

std::vector<std::string> OpenEndgameDatabases(int& argc, char** argv, const std::string& kept) {
    std::string named = TakeOption(argc, argv, "--egdb");
    if (named.empty() && IsFolder(kept)) named = kept;
    std::vector<std::string> problems;
    if (const std::string cache = TakeOption(argc, argv, "--egdb-cache"); !cache.empty()) {
        char* end = nullptr;
        const long megabytes = std::strtol(cache.c_str(), &end, 10);
        // Refuses text without digits and trailing characters, as in "64MB".
        if (end == cache.c_str() || *end != 0 || megabytes < 1 ||
            megabytes > TBlockCache::MAX_MEGABYTES)
            problems.push_back("--egdb-cache needs megabytes from 1 to " +
                               std::to_string(TBlockCache::MAX_MEGABYTES) + ", " +
                               std::to_string(TBlockCache::DefaultMegabytes()) + " kept");
        else if (!EgdbCache().Resize(int(megabytes)))
            problems.push_back("--egdb-cache " + cache + ": not enough memory");
    }
    EgdbInstall(nullptr);
    if (!named.empty()) {
        EgdbInstall(named, problems);
    } else {
        for (const std::string& data : DataFolders()) {
            const std::string folder = data + "/egdb";
            if (!IsFolder(folder)) continue;
            // The first folder that yields a database ends the search; problems from folders
            // before it stay in the list.
            if (EgdbInstall(folder, problems) > 0) break;
        }
    }
    return problems;
}

int EndgamePieces() {
    return EgdbPieces();
}

bool ScoreFromDatabases(const int* board, TPlayer turn, const char* report) {
    if (EgdbPieces() == 0) return false;
    // The position is probed first; the report is read only when that gives no answer.
    if (EgdbProbe(board, turn).Known()) return true;
    const char* score = std::strstr(report, "Score=");
    // Skips the six characters of "Score=" to reach the number.
    return score != nullptr && IsEndgameScore(std::atoi(score + 6));
}
