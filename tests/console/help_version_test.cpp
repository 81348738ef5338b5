// --help and --version of every program: the text on standard output, status 0, and no
// window system started (a platform that does not exist would end the program).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct TRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The program with one argument, no input, no display, and a window platform that cannot be
// loaded; its standard output goes to `output` when given.
TRun RunProgram(const std::string& binary, const char* argument, const char* output = nullptr) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; e++) {
        const std::string entry = *e;
        if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
            entry.rfind("QT_QPA_PLATFORM=", 0) == 0)
            continue;
        env.push_back(entry);
    }
    env.push_back("QT_QPA_PLATFORM=no-such-platform");
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);

    // CTest runs the cases side by side, each in a process of its own.
    const std::string base = testing::TempDir() + "help_version." + std::to_string(getpid());
    const std::string out = base + ".out";
    const std::string err = base + ".err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output != nullptr ? output : out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string program = binary;
    std::string arg = argument;
    char* argv[] = {program.data(), arg.data(), nullptr};
    TRun run;
    pid_t pid;
    if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv, envp.data()) == 0)
        waitpid(pid, &run.status, 0);
    posix_spawn_file_actions_destroy(&actions);
    run.out = ReadAll(out);
    run.err = ReadAll(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    return run;
}

struct TProgram {
    const char* name;  // as the usage and the version line name it
    const char* binary;
};

const TProgram kPrograms[] = {
    {"checkers", CHECKERS_BINARY},
    {"checkers-dos", CHECKERS_DOS_BINARY},
#ifdef QUORL_BINARY
    {"quorl", QUORL_BINARY},
#endif
#ifdef TIXO_BINARY
    {"Tixo", TIXO_BINARY},
#endif
};

void PrintTo(const TProgram& p, std::ostream* os) {
    *os << p.name;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class HelpAndVersion : public testing::TestWithParam<TProgram> {};

TEST_P(HelpAndVersion, HelpPrintsTheUsageAndEveryOptionAndEnds) {
    const TProgram& p = GetParam();
    const TRun run = RunProgram(p.binary, "--help");
    ASSERT_TRUE(WIFEXITED(run.status)) << run.status << "\n" << run.err;
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_GE(lines.size(), 3u) << run.out;
    // What a manual page is made from: the usage, a description, one line per option.
    EXPECT_EQ(lines[0].rfind(std::string("Usage: ") + p.name + " ", 0), 0u) << lines[0];
    EXPECT_FALSE(lines[1].empty());
    int options = 0;
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), 80u) << line;
        if (line.rfind("      --help ", 0) == 0 || line.rfind("      --version ", 0) == 0)
            options++;
    }
    EXPECT_EQ(options, 2) << run.out;
    EXPECT_NE(run.out.find("How to play:\n"), std::string::npos);
    EXPECT_EQ(run.out.back(), '\n');
}

TEST_P(HelpAndVersion, VersionPrintsOneLineWithTheProjectVersion) {
    const TProgram& p = GetParam();
    const TRun run = RunProgram(p.binary, "--version");
    ASSERT_TRUE(WIFEXITED(run.status)) << run.status << "\n" << run.err;
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, std::string(p.name) + " " + PROJECT_VERSION + "\n");
}

// A full disk under the text is a failure, not a success.
TEST_P(HelpAndVersion, AnOutputThatCannotBeWrittenEndsWithStatus1) {
    const TProgram& p = GetParam();
    for (const char* argument : {"--help", "--version"}) {
        const TRun run = RunProgram(p.binary, argument, "/dev/full");
        ASSERT_TRUE(WIFEXITED(run.status)) << argument << " " << run.status << "\n" << run.err;
        EXPECT_EQ(WEXITSTATUS(run.status), 1) << argument;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, HelpAndVersion, testing::ValuesIn(kPrograms),
                         [](const testing::TestParamInfo<TProgram>& test) {
                             std::string name = test.param.name;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
