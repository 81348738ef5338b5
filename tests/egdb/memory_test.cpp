#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/egdb/built.h"

namespace {

namespace fs = std::filesystem;

// Builds in a child process, under an address-space limit unless the sanitizers (which reserve
// far more) are on, and sends back the report's figures, or the reason it failed.
struct TChildBuild {
    bool ok = false;
    std::string why;
    TEgdbBuildReport report;
};

TChildBuild BuildInChild(const TEgdbBuildOptions& options, rlim_t addressSpace) {
    int fds[2];
    TChildBuild result;
    if (::pipe(fds) != 0) return result;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        if (!SLOW_BUILD) {
            const rlimit limit{addressSpace, addressSpace};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        TEgdbBuildReport report;
        std::string why;
        const bool ok = EgdbBuild(options, report, why);
        char line[1024];
        const int n = std::snprintf(
            line, sizeof line, "%d %d %d %llu %s", ok ? 1 : 0, report.slicesDropped,
            report.slicesRead, static_cast<unsigned long long>(report.peakMemory), why.c_str());
        if (::write(fds[1], line, size_t(n)) != n) ::_exit(3);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string text;
    char buffer[256];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    int ok = 0, dropped = 0, read = 0, consumed = 0;
    unsigned long long peak = 0;
    if (std::sscanf(text.c_str(), "%d %d %d %llu %n", &ok, &dropped, &read, &peak, &consumed) < 4) {
        result.why = "the child said nothing (status " + std::to_string(status) + ")";
        return result;
    }
    result.ok = ok == 1;
    result.report.slicesDropped = dropped;
    result.report.slicesRead = read;
    result.report.peakMemory = peak;
    result.why = text.substr(size_t(consumed));
    return result;
}

// Within a bound far below what the finished slices take, they give way and are read again
// from their files, and the files come out as those of a build without a bound, byte for byte.
TEST(EgdbMemory, ABuildWithinASmallBoundWritesTheSameFiles) {
    const int pieces = SLOW_BUILD ? 4 : 5;
    const std::string reference = TBuiltDatabases::Folder(pieces);
    const std::string dir = TBuiltDatabases::Fresh();
    TEgdbBuildOptions options = BuildOptions(dir, pieces, 4);
    // The five-piece slices take 39 MB, packed, the four-piece ones 1.8 MB.
    options.memory = SLOW_BUILD ? 1500000 : 15000000;
    const TChildBuild built = BuildInChild(options, 400u << 20);
    ASSERT_TRUE(built.ok) << built.why;
    EXPECT_GT(built.report.slicesDropped, 0);
    EXPECT_GT(built.report.slicesRead, 0);
    EXPECT_LE(built.report.peakMemory, options.memory);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(reference)) {
        const fs::path other = fs::path(dir) / entry.path().filename();
        ASSERT_TRUE(fs::exists(other)) << other;
        EXPECT_EQ(FileBytes(entry.path()), FileBytes(other)) << entry.path().filename();
        files++;
    }
    EXPECT_EQ(files, std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    fs::remove_all(dir);
}

// A bound that a unit cannot fit in on its own is refused before anything is built, naming it.
TEST(EgdbMemory, ABoundTooSmallForAUnitIsRefusedBeforeAnyWork) {
    const std::string dir = TBuiltDatabases::Fresh();
    TEgdbBuildOptions options = BuildOptions(dir, 3, 2);
    options.memory = 100000;
    TEgdbBuildReport report;
    std::string why;
    EXPECT_FALSE(EgdbBuild(options, report, why));
    EXPECT_EQ(why.rfind("unit db", 0), 0u) << why;
    EXPECT_NE(why.find(" of memory, more than the 0.1 MB allowed"), std::string::npos) << why;
    EXPECT_EQ(report.slicesBuilt, 0);
    EXPECT_TRUE(fs::is_empty(dir));
    fs::remove_all(dir);
}

}  // namespace
