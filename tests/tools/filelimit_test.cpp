// The commands that write files, run under a small file-size limit: each says why it failed,
// ends with status 1 and leaves no temporary file behind.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/tools/shell_command.h"

namespace {

namespace fs = std::filesystem;

// The program's output (both streams) and exit status, run by the shell under `ulimit -f`.
std::pair<std::string, int> RunLimited(int kilobytes, const std::string& args) {
    const std::string command = "(ulimit -f " + std::to_string(kilobytes) + " && exec " +
                                QUORL_ENGINE_PATH + " " + args + ") 2>&1";
    const auto [output, status] = RunShell(command);
    if (WIFSIGNALED(status)) return {output, 128 + WTERMSIG(status)};
    return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(FileSizeLimit, AWriteBeyondItIsReportedAndLeavesNoTemporaryFile) {
    const fs::path dir = fs::temp_directory_path() / ("filelimit-test-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "egdb");
    std::ofstream(dir / "game.pdn") << "[Event \"test\"]\n1. 11-15 23-19 2. 8-11 22-17 *\n";

    const struct {
        const char* name;
        int kilobytes;
        std::string args;
        fs::path folder;  // where the files are written
    } cases[] = {
        {"qrl", 0, "qrl " + (dir / "game.pdn").string() + " " + (dir / "game.qrl").string(), dir},
        {"egdb build", 2, "egdb build " + (dir / "egdb").string() + " --pieces 3 --threads 2",
         dir / "egdb"},
    };
    for (const auto& c : cases) {
        const auto [output, status] = RunLimited(c.kilobytes, c.args);
        EXPECT_EQ(status, 1) << c.name << ": " << output;
        EXPECT_NE(output.find("File too large"), std::string::npos) << c.name << ": " << output;
        for (const auto& entry : fs::directory_iterator(c.folder))
            EXPECT_NE(entry.path().extension(), ".tmp") << c.name << ": " << entry.path();
    }
    EXPECT_FALSE(fs::exists(dir / "game.qrl"));
    fs::remove_all(dir);
}

}  // namespace
