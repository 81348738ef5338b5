/*
 * Joins a file name to every data folder, in the order DataFolders gives them, and leaves the
 * search for the first existing file to FindDataFile.
 */
#include "strong/bookplace.h"

#include "core/datafolders.h"

namespace strong {

std::vector<std::string> DataPlaces(const char* name) {
    std::vector<std::string> places;
    for (const std::string& folder : DataFolders()) places.push_back(folder + "/" + name);
    return places;
}

std::vector<std::string> BookPlaces() {
    return DataPlaces(kBookFileName);
}

std::string FindBook() {
    return FindDataFile(kBookFileName);
}

std::string FindNet() {
    return FindDataFile(kNetFileName);
}

}  // namespace strong
