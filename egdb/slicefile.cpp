/*
 * Builds the paths of a slice's files: directory and slice name form a common stem, and the kind
 * of file decides the extension. No file is touched.
 */
#include "egdb/slicefile.h"

namespace {

std::string Base(const std::string& dir, const TSliceKey& key) {
    char name[32];
    key.FileName(name, sizeof name);
    return dir + "/" + name;
}

}  // namespace

std::string SlicePath(const std::string& dir, const TSliceKey& key) {
    return Base(dir, key) + ".wld";
}

std::string DistancePath(const std::string& dir, const TSliceKey& key) {
    return Base(dir, key) + ".dist";
}

std::string OldSlicePath(const std::string& dir, const TSliceKey& key) {
    return Base(dir, key) + ".egdb";
}
