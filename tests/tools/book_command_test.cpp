// quorl-engine book build and book merge, run as the program: what they refuse and why, and
// that a build by depth is the same file on every run, with any threads and from its shards.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/tools/shell_command.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A status of -1 stands for a run that did not exit by itself, for instance one killed by a
// signal, so it can match none of the codes 0, 1 and 2 the tests expect.
struct Outcome {
    std::string output;  // both streams
    int status;
};

// The arguments are joined into one shell command without quoting, so a path given here must hold
// no spaces or shell characters. RunShell returns a wait status, which has to be unpacked before
// it can be compared with an exit code.
Outcome Engine(const std::string& args) {
    const std::string command = std::string(QUORL_ENGINE_PATH) + " " + args + " 2>&1";
    const auto [output, status] = RunShell(command);
    return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

class BookCommand : public testing::Test {
  protected:
    // The process id keeps test processes that run side by side in separate folders. Clearing
    // first removes what a killed run with the same id may have left, which the checks for missing
    // or untouched files would otherwise trip over.
    void SetUp() override {
        dir = fs::temp_directory_path() / ("book-command-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Path(const std::string& name) const { return (dir / name).string(); }

    fs::path dir;
};

// Exit status 2 means the command line was not understood, as opposed to status 1 for understood
// work that failed. Each refusal must also print the usage after or before its own message.
TEST_F(BookCommand, WordsNotUnderstoodAreRefusedWithTheUsageAndNothingWritten) {
    const std::string out = Path("out.book");
    // The shard rows mark out the range of K/N: K counts from 1, so 0/2 is refused, K may not pass
    // N, so 3/2 is refused, and a bare 2 has no N at all.
    const struct {
        std::string args;
        const char* message;
    } cases[] = {
        {"book", "build or merge"},
        {"book frob", "unknown command frob"},
        {"book build", "needs the book file"},
        {"book build --depth 3", "needs the book file"},
        {"book build " + out + " --depth 3 --movetime 50", "go apart"},
        {"book build " + out + " --depth 0", "bad value for --depth"},
        {"book build " + out + " --depth x", "bad value for --depth"},
        {"book build " + out + " --plies 0", "bad value for --plies"},
        {"book build " + out + " --plies", "--plies needs a value"},
        {"book build " + out + " --threads 0", "bad value for --threads"},
        {"book build " + out + " --margin -1", "bad value for --margin"},
        {"book build " + out + " --moves 0", "bad value for --moves"},
        {"book build " + out + " --shard 3/2", "--shard needs K/N"},
        {"book build " + out + " --shard 0/2", "--shard needs K/N"},
        {"book build " + out + " --shard 2", "--shard needs K/N"},
        {"book build " + out + " --frob 1", "unknown option --frob"},
        {"book build " + dir.string() + " --depth 1", "is a folder"},
        {"book merge", "merge needs"},
        {"book merge " + out, "merge needs"},
        {"book merge " + out + " --depth 3", "unknown option --depth"},
    };
    for (const auto& c : cases) {
        const Outcome r = Engine(c.args);
        EXPECT_EQ(r.status, 2) << c.args << ": " << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << ": " << r.output;
        EXPECT_NE(r.output.find("usage: quorl-engine book build"), std::string::npos) << c.args;
    }
    // Most rows name this same target, so one look after the loop covers them: a refusal that had
    // already created the file would show here.
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(BookCommand, FailuresNameTheFileAndLeaveTheTargetAlone) {
    const std::string out = Path("out.book");
    // The target holds known bytes before any command runs. All four commands name it, so a
    // truncated or half-written result from one of them would change what is read back at the end.
    std::ofstream(out) << "kept";
    std::ofstream(Path("damaged.book"), std::ios::binary) << "QRLBOOK";
    // The first 11-15 is legal for Black. It leaves White to move and square 11 empty, so the
    // second 11-15 cannot be played.
    std::ofstream(Path("openings.txt")) << "B:W21-32:B1-12 11-15 11-15\n";
    const struct {
        std::string args;
        std::string message;
    } cases[] = {
        {"book merge " + out + " " + Path("damaged.book"),
         Path("damaged.book") + ": not a book file"},
        {"book merge " + out + " " + Path("missing.book"), Path("missing.book") + ": cannot open"},
        {"book build " + out + " --depth 1 --openings " + Path("missing.pdn"), "missing.pdn"},
        {"book build " + out + " --depth 1 --openings " + Path("openings.txt"), "illegal move"},
    };
    for (const auto& c : cases) {
        const Outcome r = Engine(c.args);
        EXPECT_EQ(r.status, 1) << c.args << ": " << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << ": " << r.output;
    }
    EXPECT_EQ(ReadAll(out), "kept");
}

TEST_F(BookCommand, ABuildByDepthIsTheSameFileWithAnyThreadsAndFromItsShards) {
    // These options go to every build below. With another depth, margin or move count the entries
    // could differ, and comparing bytes would say nothing about threads or shards.
    const std::string build = " --plies 2 --depth 2 --margin 5 --moves 2";
    const Outcome one = Engine("book build " + Path("one.book") + build + " --threads 1");
    ASSERT_EQ(one.status, 0) << one.output;
    EXPECT_NE(one.output.find("entries"), std::string::npos) << one.output;
    const Outcome four = Engine("book build " + Path("four.book") + build + " --threads 4");
    ASSERT_EQ(four.status, 0) << four.output;
    const std::string whole = ReadAll(Path("one.book"));
    // Two empty files would also be equal, so the reference must have real content before anything
    // is compared with it.
    ASSERT_GT(whole.size(), 24u);
    EXPECT_EQ(ReadAll(Path("four.book")), whole);

    for (const char* shard : {"1/3", "2/3", "3/3"}) {
        // The first character of the shard is its K, so 2/3 is written to shard2.book. This holds
        // while K has one digit.
        const std::string name = std::string("shard") + shard[0] + ".book";
        const Outcome r = Engine("book build " + Path(name) + build + " --shard " + shard);
        ASSERT_EQ(r.status, 0) << r.output;
        // A build that ignored --shard would write the whole book, and the strict comparison
        // catches that.
        EXPECT_LT(ReadAll(Path(name)).size(), whole.size()) << shard;
    }
    // The shards are named in the order 3, 1, 2, so the merged bytes must not depend on the order
    // of the inputs.
    const Outcome merged = Engine("book merge " + Path("merged.book") + " " + Path("shard3.book") +
                                  " " + Path("shard1.book") + " " + Path("shard2.book"));
    ASSERT_EQ(merged.status, 0) << merged.output;
    EXPECT_NE(merged.output.find("from 3 books"), std::string::npos) << merged.output;
    EXPECT_EQ(ReadAll(Path("merged.book")), whole);
}

TEST_F(BookCommand, HelpGoesToStandardOutput) {
    // The last of these has a word before --help and too few books for a merge, yet asking for
    // help still wins and exits with 0.
    for (const char* args : {"book --help", "book build --help", "book merge x --help"}) {
        const Outcome r = Engine(std::string(args) + " 2>/dev/null");
        EXPECT_EQ(r.status, 0) << args;
        EXPECT_EQ(r.output.rfind("usage: quorl-engine book build", 0), 0u) << args << r.output;
    }
}

}  // namespace
