/*
 * Builds a list of candidate folders and returns the path of the first regular file with the
 * wanted name. The list is made afresh for each lookup, and none of the folders has to exist,
 * since a failed stat just moves on to the next.
 */
#include "core/datafolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

// The folder of the running program; empty when it cannot be told.
std::string ProgramFolder() {
    char path[4096];
    // readlink adds no terminating zero, so one byte is kept back for it.
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    path[n] = 0;
    char* slash = std::strrchr(path, '/');
    if (slash == nullptr) return {};
    *slash = 0;
    return path;
}

}  // namespace

std::vector<std::string> DataFolders() {
    std::vector<std::string> folders;
    if (const std::string program = ProgramFolder(); !program.empty()) {
        folders.push_back(program);
        folders.push_back(program + "/../share/quorl");
    }
    // A variable set to an empty string counts as unset.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        folders.push_back(std::string(data) + "/quorl");
    else if (const char* home = std::getenv("HOME"); home && *home)
        folders.push_back(std::string(home) + "/.local/share/quorl");
    return folders;
}

std::string FindDataFile(const std::string& name) {
    for (const std::string& folder : DataFolders()) {
        const std::string path = folder + "/" + name;
        struct stat info;
        if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return path;
    }
    return {};
}
