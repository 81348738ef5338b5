// The built quorl as a process of its own, on Qt's offscreen platform.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

// Whether the process ignores the signal, from its /proc status; false when it is gone.
bool Ignores(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigIgn:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0;
    return false;
}

// A save beyond the file-size limit is a failed write that the window reports ("Unable to
// save file") with the game kept, never the end of the program and of the game in it.
TEST(QuorlProgram, AWriteBeyondTheFileSizeLimitDoesNotEndTheProgram) {
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // Never the user's own settings.
        setenv("XDG_CONFIG_HOME", "/nonexistent/quorl_program_test", 1);
        execl(QUORL_BINARY, QUORL_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    // main() sets it before the window exists; the wait only guards against a slow start.
    bool ignored = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(ignored = Ignores(pid, SIGXFSZ)) && std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    EXPECT_TRUE(ignored);
}

}  // namespace
