#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/threadstart.h"
#include "tests/egdb/built.h"

namespace {

namespace fs = std::filesystem;

// The kings-only endings of up to four pieces include units large enough for every pass to be
// shared among the threads, and many small ones built side by side.
TEST(EgdbThreads, EveryThreadCountBuildsTheSameFiles) {
    std::string dirs[2];
    for (int k = 0; k < 2; k++) {
        dirs[k] = TBuiltDatabases::Fresh();
        const TEgdbBuildOptions options = BuildOptions(dirs[k], 4, k == 0 ? 1 : 6, 0);
        TEgdbBuildReport report;
        std::string why;
        ASSERT_TRUE(EgdbBuild(options, report, why)) << why;
    }
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dirs[0])) {
        const fs::path other = fs::path(dirs[1]) / entry.path().filename();
        ASSERT_TRUE(fs::exists(other)) << other;
        EXPECT_EQ(FileBytes(entry.path()), FileBytes(other)) << entry.path().filename();
        files++;
    }
    EXPECT_GT(files, 0);
    for (const std::string& dir : dirs) fs::remove_all(dir);
}

// Threads that cannot be made end the build before any work, with the reason; the threads
// that were made are ended again.
TEST(EgdbThreads, ThreadsThatCannotBeMadeAreReported) {
    const std::string dir = TBuiltDatabases::Fresh();
    const TEgdbBuildOptions options = BuildOptions(dir, 2, 4);
    TEgdbBuildReport report;
    std::string why;
    ThreadStartsAllowed = 2;
    EXPECT_FALSE(EgdbBuild(options, report, why));
    ThreadStartsAllowed = -1;
    EXPECT_EQ(why, "cannot start 4 threads: only 3 could be made");
    EXPECT_EQ(report.slicesBuilt, 0);
    EXPECT_TRUE(fs::is_empty(dir));
    fs::remove_all(dir);
}

}  // namespace
