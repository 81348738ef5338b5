#include "strong/bookplace.h"

#include <sys/stat.h>

#include "core/datafolders.h"

namespace strong {

namespace {

bool IsFile(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::vector<std::string> BookPlaces() {
    std::vector<std::string> places;
    for (const std::string& folder : DataFolders()) places.push_back(folder + "/" + kBookFileName);
    return places;
}

std::string FindBook() {
    for (const std::string& place : BookPlaces())
        if (IsFile(place)) return place;
    return {};
}

}  // namespace strong
