/*
 * Builds a small endgame database on disk and checks that the command line opens it, sizes its
 * cache and loses both options on the way. The fixture makes the files before each test and
 * uninstalls them afterwards, because the databases and the cache are reached through global
 * functions and outlast a test. Each test puts together an argv, hands it to OpenEndgameDatabases,
 * which edits argc and argv in place, and then asks the probing side what is in force.
 */
#include "gui/databases.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "core/movegen.h"
#include "egdb/builder.h"
#include "egdb/cache.h"
#include "egdb/probe.h"
#include "engine/endgame.h"

namespace {

class EndgameDatabases : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the folder's name over the X's, so the pattern has to be a writable array
        // and not a literal.
        char pattern[] = "/tmp/quorl_egdbXXXXXX";
        dir = mkdtemp(pattern);
        TEgdbBuildOptions options;
        options.dir = dir;
        options.pieces = 2;
        TEgdbBuildReport report;
        std::string why;
        ASSERT_TRUE(EgdbBuild(options, report, why)) << why;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
        EgdbInstall(nullptr);
    }
    std::string dir;
};

TEST_F(EndgameDatabases, NamedOnTheCommandLineTheyServeTheSearchAndTheStatusLine) {
    std::string program = "quorl", option = "--egdb", file = "game.qrl";
    char* argv[] = {program.data(), option.data(), dir.data(), file.data(), nullptr};
    int argc = 4;
    EXPECT_TRUE(OpenEndgameDatabases(argc, argv).empty());
    ASSERT_EQ(argc, 2);  // the game file stays for the program
    EXPECT_STREQ(argv[1], "game.qrl");
    EXPECT_EQ(EndgamePieces(), 2);
    EXPECT_GT(EgdbPieces(), 0);  // the search probes them

    int board[BOARD_SIZE];
    for (int i = 0; i < BOARD_SIZE; i++) board[i] = BORDER;
    // Squares run from 10 to 44 without 18, 27 and 36, which leaves 35 - 3 = 32 playable ones;
    // everything else stays border.
    for (int s = 10; s <= 44; s++)
        if (s != 18 && s != 27 && s != 36) board[s] = EMPTY;
    board[14] = BKING;
    board[30] = WKING;
    EXPECT_TRUE(ScoreFromDatabases(board, BLACK, "Played 28-24  Score=0"));
    TMoveGenerator.InitBoard(board);
    // The start position has far more than two pieces, so here the score in the text decides: 12
    // does not count as a database score, 8950 does.
    EXPECT_FALSE(ScoreFromDatabases(board, BLACK, "Played 11-15  Score=12"));
    EXPECT_TRUE(ScoreFromDatabases(board, BLACK, "Played 11-15  Score=8950"));
}

TEST_F(EndgameDatabases, AFolderWithoutThemIsReportedAndTheProgramPlaysWithout) {
    std::string program = "quorl", option = "--egdb", missing = dir + "/none";
    char* argv[] = {program.data(), option.data(), missing.data(), nullptr};
    int argc = 3;
    EXPECT_FALSE(OpenEndgameDatabases(argc, argv).empty());
    // The option and its folder are taken out even when opening fails, so 3 words become 1.
    EXPECT_EQ(argc, 1);
    EXPECT_EQ(EndgamePieces(), 0);
    EXPECT_EQ(EgdbPieces(), 0);
    int board[BOARD_SIZE];
    TMoveGenerator.InitBoard(board);
    EXPECT_FALSE(ScoreFromDatabases(board, BLACK, "Played 11-15  Score=8950"));
}

// The cache's size on the command line: taken out with its value, the cache resized; a value out
// of range is reported and the size kept.
TEST_F(EndgameDatabases, TheCacheSizeOnTheCommandLine) {
    const struct {
        const char* value;
        int megabytes;  // the cache's size after
        bool reported;
    } cases[] = {
        {"8", 8, false},
        {"0", TBlockCache::DefaultMegabytes(), true},
        {"12x", TBlockCache::DefaultMegabytes(), true},
        {"65537", TBlockCache::DefaultMegabytes(), true},
    };
    for (const auto& c : cases) {
        // Back to the default first, or the 8 left by the first case would spoil the check that a
        // refused value keeps the size.
        ASSERT_TRUE(EgdbCache().Resize(TBlockCache::DefaultMegabytes()));
        std::string program = "quorl", cacheOption = "--egdb-cache", value = c.value,
                    option = "--egdb", file = "game.qrl";
        char* argv[] = {program.data(), cacheOption.data(), value.data(), option.data(),
                        dir.data(),     file.data(),        nullptr};
        int argc = 6;
        const std::vector<std::string> problems = OpenEndgameDatabases(argc, argv);
        EXPECT_EQ(problems.empty(), !c.reported) << c.value;
        ASSERT_EQ(argc, 2) << c.value;
        EXPECT_STREQ(argv[1], "game.qrl");
        EXPECT_EQ(EgdbCache().Megabytes(), c.megabytes) << c.value;
        // A refused cache size does not keep the databases from being opened.
        EXPECT_EQ(EndgamePieces(), 2) << c.value;
    }
    ASSERT_TRUE(EgdbCache().Resize(TBlockCache::DefaultMegabytes()));
}

}  // namespace
