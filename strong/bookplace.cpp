#include "strong/bookplace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace strong {

namespace {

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

bool IsFile(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::vector<std::string> BookPlaces() {
    std::vector<std::string> places;
    const std::string name = kBookFileName;
    if (const std::string program = ProgramFolder(); !program.empty()) {
        places.push_back(program + "/" + name);
        places.push_back(program + "/../share/quorl/" + name);
    }
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        places.push_back(std::string(data) + "/quorl/" + name);
    else if (const char* home = std::getenv("HOME"); home && *home)
        places.push_back(std::string(home) + "/.local/share/quorl/" + name);
    return places;
}

std::string FindBook() {
    for (const std::string& place : BookPlaces())
        if (IsFile(place)) return place;
    return {};
}

}  // namespace strong
