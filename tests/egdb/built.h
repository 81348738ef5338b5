#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "egdb/builder.h"

// Builds run many times slower under the sanitizers: the tests then use fewer pieces.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool SLOW_BUILD = true;
#else
inline constexpr bool SLOW_BUILD = false;
#endif

// A build of up to `pieces` pieces into dir on `threads` threads; maxMen as in
// TEgdbBuildOptions.
inline TEgdbBuildOptions BuildOptions(const std::string& dir, int pieces, int threads,
                                      int maxMen = -1) {
    TEgdbBuildOptions options;
    options.dir = dir;
    options.pieces = pieces;
    options.threads = threads;
    options.maxMen = maxMen;
    return options;
}

// The one problem a folder of databases of an older format gets when it is opened.
inline std::string RebuildProblem(const std::string& dir) {
    return "egdb: " + dir + " holds databases of an older format; rebuild them with quorl-engine " +
           "egdb build " + dir;
}

// What a file holds, byte for byte; empty when it cannot be read.
inline std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Databases built once per test program in fresh folders, removed when it ends.
class TBuiltDatabases {
  public:
    // Up to `pieces` pieces; maxMen as in TEgdbBuildOptions.
    static std::string Folder(int pieces, int maxMen = -1) {
        static TBuiltDatabases all;
        std::string& dir = all.dirs[{pieces, maxMen}];
        if (dir.empty()) {
            dir = Fresh();
            const TEgdbBuildOptions options = BuildOptions(dir, pieces, 4, maxMen);
            TEgdbBuildReport report;
            std::string why;
            if (!EgdbBuild(options, report, why)) dir = "(build failed: " + why + ")";
        }
        return dir;
    }

    static std::string Fresh() {
        char pattern[] = "/tmp/egdb_testXXXXXX";
        const char* made = mkdtemp(pattern);
        return made ? made : "/nonexistent";
    }

    ~TBuiltDatabases() {
        std::error_code ignored;
        for (auto& [key, dir] : dirs) std::filesystem::remove_all(dir, ignored);
    }

  private:
    std::map<std::pair<int, int>, std::string> dirs;
};
