#include "databases.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "egdb/probe.h"
#include "engine/endgame.h"

namespace {

bool IsFolder(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string ProgramFolder() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    path[n] = 0;
    char* slash = std::strrchr(path, '/');
    if (slash == nullptr) return {};
    *slash = 0;
    return path;
}

std::vector<std::string> DataFolders() {
    std::vector<std::string> folders;
    const std::string program = ProgramFolder();
    if (!program.empty()) {
        folders.push_back(program + "/egdb");
        folders.push_back(program + "/../share/quorl/egdb");
    }
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        folders.push_back(std::string(data) + "/quorl/egdb");
    else if (const char* home = std::getenv("HOME"); home && *home)
        folders.push_back(std::string(home) + "/.local/share/quorl/egdb");
    return folders;
}

}  // namespace

std::vector<std::string> OpenEndgameDatabases(int& argc, char** argv) {
    std::string named;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--egdb") != 0) continue;
        if (i + 1 < argc) named = argv[i + 1];
        const int take = i + 1 < argc ? 2 : 1;
        for (int j = i; j + take <= argc; j++) argv[j] = argv[j + take];
        argc -= take;
        break;
    }
    std::vector<std::string> problems;
    EgdbInstall(nullptr);
    if (!named.empty()) {
        EgdbInstall(named, problems);
    } else {
        for (const std::string& folder : DataFolders()) {
            if (!IsFolder(folder)) continue;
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
    if (EgdbProbe(board, turn).Known()) return true;
    const char* score = std::strstr(report, "Score=");
    return score != nullptr && IsEndgameScore(std::atoi(score + 6));
}
