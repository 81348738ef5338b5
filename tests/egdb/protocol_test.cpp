/*
 * Runs the engine as a child process and checks the text it prints and the status it exits with.
 * Databases are built into fresh folders by one process and read by later ones, so the files on
 * disk are all that passes between them. One test holds a conversation, a command sent and a reply
 * line read, while the others run a command line to its end and compare its output. Steps within a
 * test depend on the files left by earlier steps, so their order matters.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/egdb/built.h"
#include "tests/tools/engine_process.h"

namespace {

namespace fs = std::filesystem;

// Takes one line off the engine's output, so calls must match the printed lines one for one. When
// there is no line, the placeholder makes the comparison fail with a readable text.
std::string Next(EngineProcess& engine) {
    return engine.ReadLine().value_or("(nothing)");
}

TEST(EgdbProtocol, BuiltByTheCommandOpenedAndProbedDamageNamed) {
    const std::string dir = TBuiltDatabases::Fresh();
    {
        EngineProcess build({"egdb", "build", dir, "--pieces", "2", "--threads", "2"});
        ASSERT_TRUE(build.Started());
        // A result of 0 from rfind with position 0 means the line starts with this text; what
        // follows the colon is left open.
        EXPECT_EQ(Next(build).rfind("egdb 2 pieces in " + dir + ":", 0), 0u);
        EXPECT_EQ(build.Wait(), 0);
    }
    EngineProcess engine({"--egdb-cache", "1", "--egdb", dir});
    ASSERT_TRUE(engine.Started());
    EXPECT_EQ(Next(engine), "info egdb 2 pieces");

    // The same two kings are a win for either side to move, so the side must reach the probe. The
    // starting position has more pieces than the two-piece set covers, hence unknown.
    const struct {
        const char* position;
        const char* answer;
    } probes[] = {
        {"position fen B:WK18:BK15", "probe win"},  // a capture pending
        {"position fen W:WK18:BK15", "probe win"}, {"position fen B:WK10:BK23", "probe draw"},
        {"position fen W:W14:B6", "probe loss"},   {"position startpos", "probe unknown"},
    };
    for (const auto& p : probes) {
        engine.Send(p.position);
        engine.Send("probe");
        EXPECT_EQ(Next(engine), p.answer) << p.position;
    }
    engine.Send("probe now");
    EXPECT_EQ(Next(engine), "error probe takes no arguments");
    engine.Send("egdb");
    EXPECT_EQ(Next(engine), "error egdb needs a folder");
    // Just below the range, no number, just above the range, and a number with a letter after it.
    for (const char* bad : {"egdb-cache 0", "egdb-cache", "egdb-cache 65537", "egdb-cache 2x"}) {
        engine.Send(bad);
        EXPECT_EQ(Next(engine), "error egdb-cache needs megabytes from 1 to 65536") << bad;
    }
    engine.Send("egdb-cache 8");  // answered by nothing, and the probes read on
    // If the cache command had printed a line, the read below would get that instead of the
    // probe's answer.
    engine.Send("position fen W:W14:B6");
    engine.Send("probe");
    EXPECT_EQ(Next(engine), "probe loss");

    // A king each, Black to move: damaged, then named and left out.
    const std::string kings = dir + "/db0101---.wld";
    ASSERT_TRUE(fs::exists(kings));
    fs::resize_file(kings, fs::file_size(kings) - 1);
    engine.Send("egdb " + dir);
    // The file is already one byte short here, so its present size is the first number and one
    // more gives the full size.
    EXPECT_EQ(Next(engine), "error egdb: slice " + kings +
                                " short: " + std::to_string(fs::file_size(kings)) + " of " +
                                std::to_string(fs::file_size(kings) + 1) + " bytes, not used");
    // The other slices still open, so the set keeps its two pieces with one slice left out.
    EXPECT_EQ(Next(engine), "info egdb 2 pieces");
    // This position was answered as a draw before the damage; its slice is the one now missing.
    engine.Send("position fen B:WK10:BK23");
    engine.Send("probe");
    EXPECT_EQ(Next(engine), "probe unknown");
    engine.Send("quit");
    EXPECT_EQ(engine.Wait(), 0);
    fs::remove_all(dir);
}

// Everything a command line prints until it ends, and its exit status.
std::pair<std::vector<std::string>, int> RunTool(std::vector<std::string> args) {
    // Reads the output to its end before waiting for the exit status. A process that never started
    // gives -1, which no case expects.
    EngineProcess engine(std::move(args));
    std::vector<std::string> lines;
    if (!engine.Started()) return {lines, -1};
    while (auto line = engine.ReadLine()) lines.push_back(*line);
    return {lines, engine.Wait()};
}

// --help is answered with the usage, and an option where the folder goes is refused: neither
// becomes a folder of databases.
TEST(EgdbProtocol, HelpAndAnOptionInPlaceOfTheFolderBuildNothing) {
    const fs::path here = fs::temp_directory_path() / ("egdb-args-" + std::to_string(getpid()));
    fs::create_directories(here);
    const fs::path before = fs::current_path();
    // A relative folder name would be created in the working directory, so an option mistaken for
    // one would show up in this empty folder.
    fs::current_path(here);
    const struct {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"egdb", "--help"}, 0},
        {{"egdb", "build", "--help"}, 0},
        {{"egdb", "plan", "--help"}, 0},
        {{"egdb", "build", "--fast", "--pieces", "2"}, 2},
        {{"egdb", "build", "-x", "--pieces", "2", "--threads", "2"}, 2},
        {{"egdb", "plan", "--all", "--pieces", "2"}, 2},
    };
    for (const auto& c : cases) {
        std::string command;
        for (const std::string& a : c.args) command += " " + a;
        SCOPED_TRACE(command);
        auto [lines, status] = RunTool(c.args);
        EXPECT_EQ(status, c.status);
        if (c.status == 0) {
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines[0].rfind("usage: quorl-engine egdb build DIR", 0), 0u) << lines[0];
        } else {
            EXPECT_TRUE(lines.empty());  // the usage goes to the error stream
        }
        EXPECT_TRUE(fs::is_empty(here));
    }
    fs::current_path(before);
    fs::remove_all(here);
}

// The plan by level, marking what is on file; one slice built once what it needs is there,
// refused with the names of what is not, kept when built already.
TEST(EgdbProtocol, PlanAndSliceByTheCommand) {
    const std::string dir = TBuiltDatabases::Fresh();
    auto [plan, planStatus] = RunTool({"egdb", "plan", dir, "--pieces", "2"});
    EXPECT_EQ(planStatus, 0);
    // Guards the fixed indexes below and those counted from the end, where the last two lines are
    // totals by piece count.
    ASSERT_GE(plan.size(), 5u);
    // The totals agree with the closing lines: 16 + 94 slices are 110, and 120 + 6972 positions
    // are 7092.
    EXPECT_EQ(plan[0], "egdb plan 2 pieces in " + dir +
                           ": 110 slices in 59 units on 16 levels, 7092 positions");
    // The two units listed next add up to this: 32 + 32 for the pair and 992 for the single slice
    // make 1056.
    EXPECT_EQ(plan[1], "level 1: 2 units, 1056 positions");
    EXPECT_EQ(plan[2], "  db0001--- 32 positions, with db0100--- 32 positions");
    EXPECT_EQ(plan[3], "  db0101--- 992 positions");
    EXPECT_EQ(plan[plan.size() - 3], "  db0020--0 6 positions, with db2000-0- 6 positions");
    EXPECT_EQ(plan[plan.size() - 2],
              "1 piece: 16 slices, 120 positions, largest unit db0001--- of 64");
    EXPECT_EQ(plan.back(), "2 pieces: 94 slices, 6972 positions, largest unit db0101--- of 992");

    // The cases share one folder and run in order. db1010-66 is refused at first, then accepted
    // once db0110--6 has been built, since that unit also holds the missing db1001-6-. Likewise
    // db0101--- is built by one case and found already built by the next.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string line;  // its start; standard output, or the error when status is not 0
    } cases[] = {
        {{"--slice", "db1010-66"},
         1,
         "quorl-engine: egdb build failed: slice db1010-66 needs slices not built yet: db1001-6-"},
        {{"--slice", "db0101---"}, 0, "egdb slice db0101--- in "},
        {{"--slice", "db0101---"}, 0, "egdb slice db0101--- in " + dir + ": kept, already built"},
        {{"--slice", "db0100---", "--threads", "2"}, 0, "egdb slice db0100--- in "},
        {{"--slice", "db0110--6"}, 0, "egdb slice db0110--6 in "},
        {{"--slice", "db1010-66"}, 0, "egdb slice db1010-66 in "},
        {{"--slice", "db9010-66"}, 2, "quorl-engine: --slice db9010-66: no such slice"},
        {{"--slice", "db0101---", "--pieces", "2"}, 2, "usage: quorl-engine egdb build DIR"},
        {{"--slice"}, 2, "usage: quorl-engine egdb build DIR"},
        // One range of threads for every command.
        {{"--slice", "db0101---", "--threads", "257"},
         2,
         "quorl-engine: --threads needs a number from 1 to 256"},
        {{"--slice", "db0110--6", "--memory", "0.01"}, 0, "egdb slice db0110--6 in "},
        {{"--slice", "db0101---", "--memory", "0"},
         2,
         "quorl-engine: --memory needs gigabytes from 0.01 to 65536"},
        {{"--slice", "db0101---", "--memory", "2GB"},
         2,
         "quorl-engine: --memory needs gigabytes from 0.01 to 65536"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"egdb", "build", dir};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // Both streams, in one: the folder and the names hold no blank or quote.
        std::string command = QUORL_ENGINE_PATH;
        for (const std::string& a : args) command += " '" + a + "'";
        SCOPED_TRACE(command);
        // A shell pipe joins the error stream to the output, because refusals are printed there
        // and RunTool's lines leave them out.
        std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char first[512] = "";
        if (std::fgets(first, sizeof first, pipe) == nullptr) first[0] = 0;
        // Reads the rest away, so the command can finish writing and exit with its own status
        // instead of being stopped by a closed pipe.
        while (std::fgetc(pipe) != EOF) {
        }
        // pclose returns a wait status, from which the exit code must be extracted below.
        const int status = pclose(pipe);
        EXPECT_EQ(std::string(first).rfind(c.line, 0), 0u) << first;
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status);
    }
    auto [after, afterStatus] = RunTool({"egdb", "plan", dir, "--pieces", "2"});
    EXPECT_EQ(afterStatus, 0);
    ASSERT_GE(after.size(), 10u);
    // Only db0100--- was asked for, yet the line is marked built: a unit's two slices are built
    // together.
    EXPECT_EQ(after[2], "  db0001--- 32 positions, with db0100--- 32 positions, built");
    EXPECT_EQ(after[3], "  db0101--- 992 positions, built");
    EXPECT_EQ(after[5], "  db0010--6 4 positions, with db1000-6- 4 positions");  // not asked
    EXPECT_EQ(after[7], "  db0110--6 124 positions, with db1001-6- 124 positions, built");
    for (const char* bad : {"--threads", "--slice", "--memory"}) {
        // Each option is given a value, so a missing one cannot be the cause of the refusal; plan
        // does not take these build options.
        auto [lines, status] = RunTool({"egdb", "plan", dir, "--pieces", "2", bad, "1"});
        EXPECT_EQ(status, 2) << bad;
    }
    // Without a number of pieces, plan is refused as well.
    EXPECT_EQ(RunTool({"egdb", "plan", dir}).second, 2);
    fs::remove_all(dir);
}

}  // namespace
