// The protocol and the command line in this process, where a thread that cannot be made is
// injected (ThreadStartsAllowed) and a bench position can be damaged.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/threadstart.h"
#include "egdb/cache.h"
#include "tools/commandline.h"
#include "tools/io/output.h"
#include "tools/protocol/bench.h"
#include "tools/protocol/protocol.h"
#include "tools/search/thinking.h"

namespace {

bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

// Lines written to a stream in memory.
class Captured {
  public:
    Captured() : stream(open_memstream(&data, &size)) {}
    ~Captured() {
        std::fclose(stream);
        std::free(data);
    }
    Captured(const Captured&) = delete;
    Captured& operator=(const Captured&) = delete;

    // Every line so far, and forgets them.
    std::vector<std::string> Take() {
        std::fflush(stream);
        const std::string text(data, size);
        std::vector<std::string> lines;
        for (size_t at = taken, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
            lines.push_back(text.substr(at, end - at));
        taken = size;
        return lines;
    }

    std::FILE* stream;

  private:
    char* data = nullptr;
    size_t size = 0;
    size_t taken = 0;
};

class InProcess : public ::testing::Test {
  protected:
    void TearDown() override {
        ThreadStartsAllowed = -1;
        SetThreads(1);
    }
};

class ProtocolInProcess : public InProcess {
  protected:
    // The lines a command gives once its work has ended.
    std::vector<std::string> Answer(const std::string& command) {
        protocol.HandleLine(command);
        // Only a guard against a hang.
        for (int second = 0; second < 120 && !protocol.WaitIdle(1000); second++) {
        }
        protocol.Finish();
        return captured.Take();
    }

    // A search on the threads the protocol has, its last line the move.
    void ExpectSearchWorks(const char* why) {
        SCOPED_TRACE(why);
        const std::vector<std::string> lines = Answer("go depth 9");
        ASSERT_GE(lines.size(), 2u);
        EXPECT_TRUE(StartsWith(lines.back(), "bestmove ")) << lines.back();
        EXPECT_NE(lines[lines.size() - 2].find("Depth:9/"), std::string::npos)
            << lines[lines.size() - 2];
    }

    Captured captured;
    TOutput out{captured.stream};
    TEngineProtocol protocol{out, TEngineKind::Classic};
};

// A count that needs a thread more than can be made is refused whole: the searchers already
// running stay, and the next search uses them.
TEST_F(ProtocolInProcess, ThreadsThatCannotStartKeepTheOldCount) {
    const struct {
        int from;
        const char* command;
        int allowed;  // thread starts that succeed
        const char* answer;
        int threads;
    } cases[] = {
        {1, "threads 2", 0, "error threads 2: cannot start a thread, the search keeps 1 thread", 1},
        {1, "threads 8", 3, "error threads 8: cannot start a thread, the search keeps 1 thread", 1},
        {4, "threads 256", 100,
         "error threads 256: cannot start a thread, the search keeps 4 threads", 4},
        {8, "threads 3", 0, nullptr, 3},  // fewer threads start nothing
        {2, "threads 5", 3, nullptr, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        ThreadStartsAllowed = -1;
        ASSERT_TRUE(SetThreads(c.from));
        ThreadStartsAllowed = c.allowed;
        const std::vector<std::string> lines = Answer(c.command);
        if (c.answer == nullptr)
            EXPECT_TRUE(lines.empty()) << lines[0];
        else
            EXPECT_EQ(lines, std::vector<std::string>{c.answer});
        EXPECT_EQ(Threads(), c.threads);
        // The search's own thread is all it needs.
        ThreadStartsAllowed = 1;
        ExpectSearchWorks("after the threads command");
    }
}

// Work whose thread cannot be made is answered by an error line, and nothing is left running.
TEST_F(ProtocolInProcess, WorkWhoseThreadCannotStartIsRefused) {
    const struct {
        const char* command;
        int allowed;
        const char* answer;
    } cases[] = {
        {"go depth 9", 0, "error go: cannot start a thread, no move"},
        {"go movetime 100", 0, "error go: cannot start a thread, no move"},  // the timer
        {"go movetime 100", 1, "error go: cannot start a thread, no move"},  // the search
        {"go infinite", 0, "error go: cannot start a thread, no move"},
        {"perft 5", 0, "error perft: cannot start a thread, no count"},
        {"bench", 0, "error bench: cannot start a thread, no signature"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + ", " + std::to_string(c.allowed) + " allowed");
        ThreadStartsAllowed = c.allowed;
        EXPECT_EQ(Answer(c.command), std::vector<std::string>{c.answer});
        EXPECT_TRUE(protocol.WaitIdle(0));
        ThreadStartsAllowed = -1;
        EXPECT_EQ(Answer("perft 2"), std::vector<std::string>{"perft 2 49"});
    }
    ExpectSearchWorks("after the failures");
}

TEST_F(InProcess, ThreadsOptionThatCannotStartIsAnError) {
    const struct {
        int allowed;
        int status;
        const char* message;
        int threads;
    } cases[] = {
        {-1, 0, "", 6},
        {0, 1, "quorl-engine: --threads 6: cannot start a thread\n", 1},
        {4, 1, "quorl-engine: --threads 6: cannot start a thread\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.allowed);
        ThreadStartsAllowed = -1;
        ASSERT_TRUE(SetThreads(1));
        ThreadStartsAllowed = c.allowed;
        std::string words[] = {"quorl-engine", "--threads", "6", "bench"};
        char* args[] = {words[0].data(), words[1].data(), words[2].data(), words[3].data()};
        int argc = 4;
        char** argv = args;
        Captured err;
        const char* egdb = nullptr;
        EXPECT_EQ(ApplyOptions(argc, argv, err.stream, egdb), c.status);
        std::fflush(err.stream);
        std::string message;
        for (const std::string& line : err.Take()) message += line + "\n";
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(Threads(), c.threads);
        if (c.status == 0) {
            ASSERT_EQ(argc, 2);
            EXPECT_STREQ(argv[1], "bench");
        }
    }
}

// The options before the command, as ApplyOptions sees them: the words, what it returns, and
// the words left after it.
struct TApplied {
    int status;
    std::vector<std::string> rest;
    const char* egdb;
    std::string message;
};

TApplied Apply(std::vector<std::string> words) {
    words.insert(words.begin(), "quorl-engine");
    std::vector<char*> pointers;
    for (std::string& w : words) pointers.push_back(w.data());
    int argc = int(pointers.size());
    char** argv = pointers.data();
    Captured err;
    TApplied applied;
    applied.egdb = nullptr;
    applied.status = ApplyOptions(argc, argv, err.stream, applied.egdb);
    for (int i = 1; i < argc; i++) applied.rest.push_back(argv[i]);
    for (const std::string& line : err.Take()) applied.message += line + "\n";
    // Only the folder's name is asked for, while the words still live.
    if (applied.egdb != nullptr) applied.egdb = std::string(applied.egdb) == "dir" ? "dir" : "?";
    return applied;
}

// The four options in every order, before the protocol or a command: each applied.
TEST_F(InProcess, TheOptionsBeforeTheCommandAreTakenInAnyOrder) {
    ASSERT_TRUE(SetHashSize(2));
    const long long twoMegabytes = HashEntries();
    std::array<std::array<const char*, 2>, 4> options = {
        {{"--egdb", "dir"}, {"--egdb-cache", "5"}, {"--hash", "2"}, {"--threads", "3"}}};
    int orders = 0;
    do {
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{}, std::vector<std::string>{"bench"},
              std::vector<std::string>{"annotate", "in.pdn", "--threads", "2"}}) {
            std::vector<std::string> words;
            std::string order;
            for (const auto& o : options) {
                words.insert(words.end(), {o[0], o[1]});
                order += std::string(o[0]) + " " + o[1] + " ";
            }
            words.insert(words.end(), command.begin(), command.end());
            SCOPED_TRACE(order + (command.empty() ? "(protocol)" : command[0]));
            ASSERT_TRUE(SetThreads(1));
            ASSERT_TRUE(SetHashSize(1));
            ASSERT_TRUE(EgdbCache().Resize(TBlockCache::DefaultMegabytes()));
            const TApplied applied = Apply(words);
            EXPECT_EQ(applied.status, 0) << applied.message;
            EXPECT_EQ(applied.message, "");
            EXPECT_EQ(applied.rest, command);
            EXPECT_STREQ(applied.egdb, "dir");
            EXPECT_EQ(Threads(), 3);
            EXPECT_EQ(HashEntries(), twoMegabytes);
            EXPECT_EQ(EgdbCache().Megabytes(), 5);
        }
        orders++;
    } while (std::next_permutation(
        options.begin(), options.end(),
        [](const auto& a, const auto& b) { return std::string(a[0]) < std::string(b[0]); }));
    EXPECT_EQ(orders, 24);
    ASSERT_TRUE(EgdbCache().Resize(TBlockCache::DefaultMegabytes()));
}

// A wrong word anywhere among them is refused before any of them is applied; a repeated one
// holds its last value.
TEST_F(InProcess, AWrongOptionAnywhereAppliesNone) {
    const struct {
        std::vector<std::string> words;
        int status;
        const char* message;
        int threads;
    } cases[] = {
        {{"--threads", "3", "--hash", "0"}, 2, "quorl-engine: --hash needs megabytes from 1 to", 1},
        {{"--hash", "2", "--egdb", "dir", "--threads", "x"}, 2, "--threads needs a count", 1},
        {{"--threads", "3", "--egdb-cache", "0", "bench"}, 2, "--egdb-cache needs megabytes", 1},
        {{"--threads", "3", "--egdb"}, 2, "quorl-engine: --egdb needs a folder", 1},
        {{"--threads", "3", "--egdb", ""}, 2, "quorl-engine: --egdb needs a folder", 1},
        {{"--egdb", "dir", "--threads"}, 2, "--threads needs a count", 1},
        {{"--threads", "2", "--threads", "4"}, 0, "", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        ASSERT_TRUE(SetThreads(1));
        const TApplied applied = Apply(c.words);
        EXPECT_EQ(applied.status, c.status);
        EXPECT_NE(applied.message.find(c.message), std::string::npos) << applied.message;
        EXPECT_EQ(Threads(), c.threads);
    }
}

// Every bench position is read before it is searched; one that cannot be searched ends the
// bench without a signature.
TEST_F(InProcess, BenchRefusesAPositionItCannotSearch) {
    const char* const good = "W:WK10:BK1";
    const struct {
        std::vector<const char*> positions;
        size_t searched;
        const char* error;
    } cases[] = {
        {{good, good}, 2, ""},
        {{"B:W21-32:B1-13", good}, 0, "bench position 1: more than 12 pieces of Black"},
        {{good, "X:W21-32:B1-12"}, 1, "bench position 2: the side to move must be B or W"},
        {{good, "W:W:B1"}, 1, "bench position 2: the side to move has no move"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        Captured captured;
        TOutput out(captured.stream);
        const TBenchResult result =
            RunBench(out, nullptr, c.positions.data(), int(c.positions.size()));
        EXPECT_EQ(result.error, c.error);
        EXPECT_FALSE(result.stopped);
        const std::vector<std::string> lines = captured.Take();
        EXPECT_EQ(lines.size(), c.searched);
        for (const std::string& line : lines) EXPECT_TRUE(StartsWith(line, "info bench ")) << line;
    }
}

}  // namespace
