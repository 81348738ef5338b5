#include "tools/match/match.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/fen.h"
#include "core/movegen.h"
#include "core/movetext.h"
#include "core/threadstart.h"
#include "record/game.h"
#include "record/pdn.h"
#include "tools/match/child_engine.h"
#include "tools/match/matchmerge.h"
#include "tools/match/openings.h"
#include "tools/match/referee.h"

// Handed to posix_spawn, so that the programs started here inherit the environment of the test.
extern char** environ;

namespace {

const std::string ENGINE = QUORL_ENGINE_PATH;
const std::string STANDIN = MATCH_STANDIN_PATH;
const std::string FORKING = FORKING_ENGINE_PATH;

// The process id keeps test programs that run at the same time apart. Within one process the same
// name gives the same path, so a test that reuses a name must remove or overwrite the old file.
std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("match_test_" + std::to_string(getpid()) + "_" + name))
        .string();
}

// A file that cannot be opened reads as an empty text, so a caller cannot tell a missing file from
// an empty one.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary that closes at the end of the statement, so the text is in the file
// before the caller starts anything that reads it. Earlier content is replaced.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Starts the program args[0] with its output on the file out and its error on the file err:
// the output's file when they are the same, the test's own when err is empty. -1 when it does
// not start.
pid_t Spawn(std::vector<std::string> args, const std::string& out, const std::string& err = "") {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err == out)
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    else if (!err.empty())
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The runner's whole report, its status and its error text.
struct TRun {
    // The value returned by the run or the merge: the tests expect 0 for a finished match, even
    // one full of engine faults, and 1 for one that was refused.
    int status;
    std::string out;
    std::string err;
    std::string pdn;
};

// Takes the options by value, so the path filled in below does not reach the caller. The games
// file is deleted at the end even when the caller named it, so its content is to be checked in the
// returned pdn and not on disk.
TRun RunToEnd(TMatchOptions options) {
    const std::string outPath = TempPath("out"), errPath = TempPath("err");
    if (options.pdnPath.empty()) options.pdnPath = TempPath("games.pdn");
    std::FILE* out = std::fopen(outPath.c_str(), "w");
    std::FILE* err = std::fopen(errPath.c_str(), "w");
    TRun run;
    run.status = RunMatch(options, out, err);
    // Closing flushes what is still buffered. Reading the files before this could miss the end of
    // the report.
    std::fclose(out);
    std::fclose(err);
    run.out = ReadAll(outPath);
    run.err = ReadAll(errPath);
    run.pdn = ReadAll(options.pdnPath);
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    std::remove(options.pdnPath.c_str());
    return run;
}

// What stands in the merge's output file before it runs.
const std::string OLD_MERGED = "[Event \"an older merge\"]\n*\n";

// The merge's report, status and error text, and with writeGames the games it wrote (or
// OLD_MERGED where it wrote none).
TRun MergeToEnd(const std::vector<std::string>& files, bool writeGames,
                const std::string& openings = "") {
    const std::string outPath = TempPath("merge_out"), errPath = TempPath("merge_err");
    const std::string pdnPath = writeGames ? TempPath("merged.pdn") : "";
    if (writeGames) WriteFile(pdnPath, OLD_MERGED);
    std::FILE* out = std::fopen(outPath.c_str(), "w");
    std::FILE* err = std::fopen(errPath.c_str(), "w");
    TRun run;
    run.status = MergeMatch(files, openings, pdnPath, out, err);
    std::fclose(out);
    std::fclose(err);
    run.out = ReadAll(outPath);
    run.err = ReadAll(errPath);
    if (writeGames) run.pdn = ReadAll(pdnPath);
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    if (writeGames) std::remove(pdnPath.c_str());
    return run;
}

// The values of one tag in every game of a PDN text, in order.
std::vector<std::string> Tag(const std::string& pdn, const std::string& name) {
    std::vector<std::string> values;
    // The group stops at the first quote, so [Result "1-0"] gives 1-0. The name goes into the
    // pattern unescaped and must hold no regex characters. A game without the tag adds nothing, so
    // the values match the games one to one only when each game has it.
    const std::regex tag("\\[" + name + " \"([^\"]*)\"\\]");
    for (auto it = std::sregex_iterator(pdn.begin(), pdn.end(), tag); it != std::sregex_iterator();
         ++it)
        values.push_back((*it)[1]);
    return values;
}

// The games of a PDN text, each replayed by the reader (so every move is legal).
int GamesRead(const std::string& pdn) {
    std::istringstream in(pdn);
    int games = 0;
    // Skipping white space first lets peek meet the true end of the text. Without it, blank lines
    // after the last game would look like one more game.
    while (in >> std::ws, in.peek() != EOF) {
        Game game;
        std::string error;
        // A bad game fails the test at once and ends the count, since the reader's place in the
        // text is no longer known. The number returned is that of the games before it.
        if (!ReadPdn(in, game, error)) {
            ADD_FAILURE() << "game " << games + 1 << ": " << error;
            return games;
        }
        games++;
    }
    return games;
}

// The cases fix three quoting rules: a backslash escapes a space outside quotes and a quote inside
// double quotes, but stays as it is inside single quotes, and '' makes an empty word instead of
// vanishing.
TEST(SplitCommand, WordsQuotesAndEscapesWithoutAShell) {
    const struct {
        const char* command;
        std::vector<std::string> words;
    } cases[] = {
        {"engine", {"engine"}},
        {"  engine  --threads   8 ", {"engine", "--threads", "8"}},
        {"'my engine' \"a b\" c\\ d", {"my engine", "a b", "c d"}},
        {"e \"say \\\"hi\\\"\" 'it\\s'", {"e", "say \"hi\"", "it\\s"}},
        {"e ''", {"e", ""}},
        // Shell syntax is only text: nothing is expanded, substituted or redirected.
        {"e $(rm -rf x); ls > y *", {"e", "$(rm", "-rf", "x);", "ls", ">", "y", "*"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> words;
        std::string error;
        EXPECT_TRUE(SplitCommand(c.command, words, error)) << c.command;
        EXPECT_EQ(words, c.words) << c.command;
    }
    // A command without a single word is refused just like an open quote, and each refusal has to
    // come with an error text.
    for (const char* bad : {"", "   ", "e 'open", "e \"open"}) {
        std::vector<std::string> words;
        std::string error;
        EXPECT_FALSE(SplitCommand(bad, words, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(MatchOptions, RefusesIncompleteOrBadCommandLines) {
    // The arguments begin after the program and command names. Several cases also lack other
    // needed options: a bad value, such as --concurrency 0 with only one engine, has to be
    // reported before what is missing. Five games make three pairs, the last with one game, so a
    // fourth shard would have nothing to play.
    const struct {
        std::vector<const char*> args;
        const char* error;
    } cases[] = {
        {{"--engine", "a", "--games", "2", "--movetime", "10"}, "two --engine"},
        {{"--engine", "a", "--engine", "b", "--movetime", "10"}, "--games is needed"},
        {{"--engine", "a", "--engine", "b", "--games", "2"}, "--movetime is needed"},
        {{"--engine", "a", "--engine", "b", "--engine", "c"}, "more than twice"},
        {{"--engine", "a", "--engine", "b", "--games", "0", "--movetime", "1"}, "--games needs"},
        {{"--engine", "a", "--engine", "b", "--games", "2x", "--movetime", "1"}, "--games needs"},
        {{"--engine", "a", "--engine", "b", "--games", "2", "--movetime", "-5"}, "--movetime"},
        {{"--engine", "a", "--concurrency", "0"}, "--concurrency needs"},
        {{"--engine", "a", "--bogus", "1"}, "unknown option --bogus"},
        {{"--engine", "a", "--games"}, "--games needs a value"},
        {{"--engine", "a", "--shard", "0/3"}, "--shard needs K/N"},
        {{"--engine", "a", "--shard", "4/3"}, "--shard needs K/N"},
        {{"--engine", "a", "--shard", "3"}, "--shard needs K/N"},
        {{"--engine", "a", "--shard", "1/0"}, "--shard needs K/N"},
        {{"--engine", "a", "--engine", "b", "--games", "5", "--movetime", "1", "--pgn", "o",
          "--shard", "1/4"},
         "--shard 1/4: more parts than the 3 pairs of games"},
        {{"--engine", "a", "--engine", "b", "--games", "6", "--movetime", "1", "--shard", "1/3"},
         "--shard needs --pgn"},
    };
    for (const auto& c : cases) {
        TMatchOptions options;
        std::string error;
        EXPECT_FALSE(ParseMatchOptions(int(c.args.size()), c.args.data(), options, error));
        // Only a part of the message is compared, so the wording around it can change.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // Seven options with a value each, hence the 14 below. "a b" stays one string here, as
    // splitting a command into words is a separate step.
    const char* good[] = {"--engine",   "a b",    "--engine",      "c", "--games",    "10",
                          "--movetime", "200",    "--concurrency", "3", "--openings", "o.pdn",
                          "--pgn",      "out.pdn"};
    TMatchOptions options;
    std::string error;
    ASSERT_TRUE(ParseMatchOptions(14, good, options, error)) << error;
    EXPECT_EQ(options.engines[0], "a b");
    EXPECT_EQ(options.games, 10);
    EXPECT_EQ(options.moveTime, 200);
    EXPECT_EQ(options.concurrency, 3);
    EXPECT_EQ(options.openings, "o.pdn");
    EXPECT_EQ(options.pdnPath, "out.pdn");
    // Zero shards means that --shard was not given and the whole list is played.
    EXPECT_EQ(options.shards, 0);
}

// Shards cut the list into runs of whole pairs of games, as even as they come, and together
// cover it once.
TEST(MatchOptions, ShardsCoverTheGameListInPairs) {
    // Parts are half-open ranges of games counted from 0. With 11 games in 3 shards there are 6
    // pairs, two for each shard: 0-4, 4-8 and 8-11, where the last pair is one game short. With 10
    // games in 2 shards the 5 pairs split as 2 and 3. The million games have no listed parts and
    // are checked only by the rules in the loop.
    const struct {
        int games, shards;
        std::vector<std::pair<int, int>> parts;
    } cases[] = {
        {10, 1, {{0, 10}}},         {11, 3, {{0, 4}, {4, 8}, {8, 11}}},
        {10, 2, {{0, 4}, {4, 10}}}, {7, 4, {{0, 2}, {2, 4}, {4, 6}, {6, 7}}},
        {1000000, 7, {}},
    };
    for (const auto& c : cases) {
        TMatchOptions options;
        options.games = c.games;
        options.shards = c.shards;
        int expected = 0;
        for (int k = 1; k <= c.shards; k++) {
            options.shard = k;
            int first = -1, end = -1;
            ShardGames(options, first, end);
            // Each shard has to start where the one before it ended, which rules out gaps and
            // overlaps. The check after the loop then makes the last end the end of the list.
            EXPECT_EQ(first, expected) << c.games << " games, shard " << k << "/" << c.shards;
            // An even start keeps both games of an opening, one with each colour, in the same
            // shard.
            EXPECT_EQ(first % 2, 0);
            EXPECT_GT(end, first);
            if (!c.parts.empty()) {
                EXPECT_EQ(std::make_pair(first, end), c.parts[size_t(k - 1)]);
            }
            expected = end;
        }
        EXPECT_EQ(expected, c.games);
    }
}

TEST(ScoreLine, PointsAndLogisticEloWithItsMargin) {
    // Wins, draws and losses of engine 1. For 60-20-20 the share is (60 + 10) / 100 = 0.7 and the
    // Elo 400 * log10(0.7 / 0.3) = 147.2. The results spread by 0.4 a game, so the 95% range is
    // 0.7 ± 1.96 * 0.4 / 10, or 0.622 to 0.778. These ends are 86.2 and 218.3 Elo, and half their
    // distance is the 66.0 shown. For 9-0-1 the upper end is about 1.09, which has no Elo.
    const struct {
        TMatchScore score;
        const char* line;
    } cases[] = {
        // Games that all ended alike show no spread: the margin has no bound.
        {{0, 10, 0}, "score 0-10-0 50.0% elo 0.0 ±inf"},
        {{0, 1, 0}, "score 0-1-0 50.0% elo 0.0 ±inf"},
        {{1, 8, 1}, "score 1-8-1 50.0% elo 0.0 ±98.9"},
        {{60, 20, 20}, "score 60-20-20 70.0% elo 147.2 ±66.0"},
        {{20, 20, 60}, "score 20-20-60 30.0% elo -147.2 ±66.0"},
        {{5, 0, 0}, "score 5-0-0 100.0% elo +inf ±inf"},
        {{0, 0, 3}, "score 0-0-3 0.0% elo -inf ±inf"},
        {{9, 0, 1}, "score 9-0-1 90.0% elo 381.7 ±inf"},  // the upper bound passes 100%
    };
    for (const auto& c : cases) EXPECT_EQ(ScoreLine(c.score), c.line);
}

// A faulty engine against one that plays legal moves: it loses every game by its fault, a
// fresh process is started for the next game, and the match finishes.
TEST(Match, EngineThatCrashesHangsOrPlaysIllegallyLosesEachGame) {
    const struct {
        const char* mode;
        const char* reason;
        const char* counts;
    } cases[] = {
        {"crash", "engine ended (signal 6)", "crashes 2, hangs 0, illegal moves 0"},
        {"exit", "engine ended (exit status 3)", "crashes 2, hangs 0, illegal moves 0"},
        {"close", "engine closed its pipes", "crashes 2, hangs 0, illegal moves 0"},
        {"illegal", "engine gave an illegal move 1-5", "crashes 0, hangs 0, illegal moves 2"},
        {"garbage", "engine gave an illegal move ?hello", "crashes 0, hangs 0, illegal moves 2"},
        {"silent", "engine gave no move in 1100 ms", "crashes 0, hangs 2, illegal moves 0"},
        {"unready", "engine ended before the game", "crashes 2, hangs 0, illegal moves 0"},
    };
    for (const auto& c : cases) {
        TMatchOptions options;
        options.engines[0] = STANDIN + " first";
        options.engines[1] = STANDIN + " " + c.mode;
        options.games = 2;
        options.moveTime = 50;
        const TRun run = RunToEnd(options);
        EXPECT_EQ(run.status, 0) << c.mode << ": " << run.err;
        EXPECT_NE(run.out.find("engine 1: crashes 0, hangs 0, illegal moves 0\n"),
                  std::string::npos)
            << run.out;
        EXPECT_NE(run.out.find(std::string("engine 2: ") + c.counts + "\n"), std::string::npos)
            << c.mode << ": " << run.out;
        EXPECT_NE(run.out.find("score 2-0-0 100.0% elo +inf ±inf\n"), std::string::npos)
            << c.mode << ": " << run.out;
        // Engine 2 has White in game 1 and Black in game 2; each game names its loser.
        const std::vector<std::string> endings = Tag(run.pdn, "Termination");
        ASSERT_EQ(endings.size(), 2u) << run.pdn;
        EXPECT_EQ(endings[0], std::string("White's ") + c.reason);
        EXPECT_EQ(endings[1], std::string("Black's ") + c.reason);
        EXPECT_EQ(Tag(run.pdn, "Result"), (std::vector<std::string>{"1-0", "0-1"}));
        EXPECT_EQ(GamesRead(run.pdn), 2);
        // The merge reads the same faults back from the Termination tags.
        const std::string games = TempPath("faults.pdn");
        WriteFile(games, run.pdn);
        EXPECT_EQ(MergeToEnd({games}, false).out, run.out) << c.mode;
        std::remove(games.c_str());
    }
}

TEST(Match, GamesFromAPositionFileEndByTheRules) {
    // Two kings each: the stand-ins shuffle until the same position comes round a third time.
    // Black takes White's last man and White has no move.
    const std::string openings = TempPath("openings.txt");
    // Lines starting with # and blank lines are skipped, which leaves two openings. Each is played
    // twice with the engines' colours swapped: games 1 and 2 from the kings, games 3 and 4 from
    // the single men.
    WriteFile(openings,
              "# kings only\n"
              "B:WK29:BK4\n"
              "\n"
              "B:W18:B15\n");
    TMatchOptions options;
    options.engines[0] = STANDIN;
    options.engines[1] = STANDIN;
    options.games = 4;
    options.moveTime = 10;
    options.openings = openings;
    // With two games at once a later one may finish first. The rounds are still expected as 1 to
    // 4, so the file has to follow the game list and not the order of finishing.
    options.concurrency = 2;
    const TRun run = RunToEnd(options);
    std::remove(openings.c_str());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Tag(run.pdn, "Round"), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(Tag(run.pdn, "Termination"),
              (std::vector<std::string>{"the same position for the third time",
                                        "the same position for the third time", "White has no move",
                                        "White has no move"}));
    EXPECT_EQ(Tag(run.pdn, "Result"),
              (std::vector<std::string>{"1/2-1/2", "1/2-1/2", "1-0", "1-0"}));
    // All four games start away from the usual position and so need a FEN tag, without which the
    // reader below could not replay them.
    EXPECT_EQ(Tag(run.pdn, "FEN").size(), 4u);
    EXPECT_EQ(GamesRead(run.pdn), 4);
    // Engine 1 had Black in game 3 and White in game 4.
    EXPECT_NE(run.out.find("score 1-2-1 50.0% elo 0.0 ±"), std::string::npos) << run.out;
}

TEST(Match, ShortMatchBetweenTwoEngineProcesses) {
    TMatchOptions options;
    options.engines[0] = ENGINE;
    options.engines[1] = ENGINE;
    options.games = 4;
    options.moveTime = 20;
    options.concurrency = 2;
    const TRun run = RunToEnd(options);
    ASSERT_EQ(run.status, 0) << run.err;
    // Real engines may play differently from run to run, so only the form of the report is fixed.
    // The ± stands outside the brackets because it is two bytes here, and a bracket would match
    // just one of them.
    EXPECT_TRUE(std::regex_search(
        run.out, std::regex("engine 1: crashes 0, hangs 0, illegal moves 0\n"
                            "engine 2: crashes 0, hangs 0, illegal moves 0\n"
                            "score [0-4]-[0-4]-[0-4] [0-9.]+% elo [-+0-9.inf]+ ±[0-9.inf]+\n$")))
        << run.out;
    EXPECT_EQ(GamesRead(run.pdn), 4);
    // The first two three-ply openings, each with colours swapped.
    const std::vector<TOpening> openings = ThreePlyOpenings();
    std::istringstream in(run.pdn);
    for (int g = 0; g < 4; g++) {
        Game game;
        std::string error;
        ASSERT_TRUE(ReadPdn(in >> std::ws, game, error)) << error;
        std::vector<std::string> moves;
        // The list's head holds no move, the first one is in the node after it. Only the opening's
        // three plies are compared, as what follows is up to the engines.
        for (const GameNode* n = game.head->next; n != nullptr && moves.size() < 3; n = n->next)
            moves.push_back(FullMoveText(n->move));
        // Games 0 and 1 take opening 0, games 2 and 3 take opening 1.
        EXPECT_EQ(moves, openings[size_t(g / 2)].moves) << "game " << g + 1;
    }
}

// The first game starts from the usual position, the second from its FEN tag with White to move,
// hence the "1..." before its only move.
TEST(Match, OpeningsFromAPdnFile) {
    const std::string path = TempPath("openings.pdn");
    WriteFile(path,
              "[Event \"a\"]\n1. 11-15 23-19 2. 8-11 *\n\n"
              "[Event \"b\"]\n[FEN \"W:WK29:BK4\"]\n1... 29-25 *\n");
    std::vector<TOpening> openings;
    std::string error;
    ASSERT_TRUE(LoadOpenings(path, openings, error)) << error;
    ASSERT_EQ(openings.size(), 2u);
    EXPECT_EQ(openings[0].moves, (std::vector<std::string>{"11-15", "23-19", "8-11"}));
    EXPECT_EQ(FormatFen(openings[1].start), "W:WK29:BK4");
    EXPECT_EQ(openings[1].moves, std::vector<std::string>{"29-25"});
    std::remove(path.c_str());
}

TEST(Match, BadOpeningsFileOrEngineCommandStopsBeforeAnyGame) {
    const std::string path = TempPath("bad.txt");
    // The file's form is told by its content: all cases use bad.txt, yet those with tags are
    // reported by game and the others by line. In the third case White's man on 32 is stuck behind
    // 27 and 28, with 23 filling the square behind 27, so there is no game to play.
    const struct {
        const char* file;  // null: no such file
        const char* engine;
        const char* error;
    } cases[] = {
        {"B:W21-32:B1-12\nB:W21-32:B1-12 11-15 11-15\n", nullptr, "bad.txt: line 2: illegal move"},
        {"B:W21-32:B1-12\nB:X\n", nullptr, "line 2: bad position"},
        {"W:W32:B23,24,27,28\n", nullptr, "line 1: the game is over"},
        {"[Event \"x\"]\n1. 11-19 *\n", nullptr, "game 1: move 1 (Black) 11-19: illegal move"},
        {"# nothing\n", nullptr, "no opening in the file"},
        // A position no game reaches, which the engines would refuse: the file is refused.
        {"[Event \"a\"]\n1. 11-15 *\n\n[Event \"b\"]\n[FEN \"B:W13-28:B1-12\"]\n*\n", nullptr,
         "game 2: a position the engines refuse: more than 12 pieces of White"},
        {"B:W21-32:B1-12\nW:W21-32:B1-16\n", nullptr,
         "line 2: bad position: more than 12 pieces of Black"},
        {nullptr, nullptr, "cannot open the file"},
        {"", "/nonexistent/engine", "engine 2: cannot start /nonexistent/engine"},
        {"", "'unterminated", "engine 2: unterminated '"},
    };
    for (const auto& c : cases) {
        // Clears what the case before wrote. The case without a file depends on this.
        std::remove(path.c_str());
        TMatchOptions options;
        options.engines[0] = STANDIN;
        options.engines[1] = c.engine ? c.engine : STANDIN;
        options.games = 2;
        options.moveTime = 10;
        if (c.file && *c.file) WriteFile(path, c.file);
        // Null sets the option to a path where no file exists, a text is written and used, and an
        // empty text leaves the option unset so that the engine command is the only thing wrong.
        if (!(c.file && !*c.file)) options.openings = path;
        const TRun run = RunToEnd(options);
        EXPECT_EQ(run.status, 1) << c.error;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        // A score in the report would mean that games had been played before the fault was found.
        EXPECT_EQ(run.out.find("score"), std::string::npos) << run.out;
    }

    // The games never overwrite the openings they are played from.
    WriteFile(path, "B:W21-32:B1-12\n");
    TMatchOptions options;
    options.engines[0] = options.engines[1] = STANDIN;
    options.games = 2;
    options.moveTime = 10;
    options.openings = options.pdnPath = path;
    const TRun run = RunToEnd(options);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("would overwrite the openings"), std::string::npos) << run.err;
    // Read by RunToEnd before it deletes the games file, which here is the openings file too.
    EXPECT_EQ(run.pdn, "B:W21-32:B1-12\n");  // the file as it was
    std::remove(path.c_str());
}

// The lines of a text, each without its end.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// What engines write on their standard error reaches the runner's a whole line at a time,
// marked with the engine, a control character made harmless, and the report stays apart.
TEST(Match, EngineStandardErrorComesInWholeLinesMarkedWithTheEngine) {
    const std::regex report(
        "engine 1: crashes [0-9]+, hangs [0-9]+, illegal moves [0-9]+\n"
        "engine 2: crashes [0-9]+, hangs [0-9]+, illegal moves [0-9]+\n"
        "score [^\n]*\n");
    const struct {
        const char* first;
        const char* second;
        std::vector<std::string> lines;  // of the standard error, in order
    } cases[] = {
        // Its start-up line comes in two writes; its last words have no line end.
        {"first talk",
         "first",
         {"engine 1 stderr: standin starting", "engine 1 stderr: ready ?[1m",
          "engine 1 stderr: ready ?[1m", "engine 1 stderr: standin first ends"}},
        // A fresh process for each game it loses by a crash, each heard to its end.
        {"first",
         "crash talk",
         {"engine 2 stderr: standin starting", "engine 2 stderr: ready ?[1m",
          "engine 2 stderr: standin crash ends", "engine 2 stderr: standin starting",
          "engine 2 stderr: ready ?[1m", "engine 2 stderr: standin crash ends"}},
        {"first", "first", {}},
    };
    for (const auto& c : cases) {
        TMatchOptions options;
        options.engines[0] = STANDIN + " " + c.first;
        options.engines[1] = STANDIN + " " + c.second;
        options.games = 2;
        options.moveTime = 10;
        const TRun run = RunToEnd(options);
        EXPECT_EQ(run.status, 0) << c.first << " / " << c.second << ": " << run.err;
        EXPECT_TRUE(std::regex_match(run.out, report)) << run.out;
        EXPECT_EQ(Lines(run.err), c.lines) << c.first << " / " << c.second;
    }

    // The program with its output and its error on one file, two games at once from engines
    // that both talk: every line is a report line or one engine's line, whole.
    const std::string both = TempPath("both");
    const std::string engine = STANDIN + " first talk";
    std::vector<std::string> args = {
        ENGINE, "match",      "--engine", engine,  "--engine",  engine,          "--games",
        "4",    "--movetime", "10",       "--pgn", "/dev/null", "--concurrency", "2"};
    const pid_t pid = Spawn(args, both, both);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string text = ReadAll(both);
    std::remove(both.c_str());
    const std::regex marked(
        "engine [12] stderr: (standin starting|ready \\?\\[1m|standin first ends)");
    std::string reportLines;
    int starts = 0;
    for (const std::string& line : Lines(text)) {
        if (line.compare(0, 7, "engine ") == 0 && line.find(" stderr: ") != std::string::npos) {
            EXPECT_TRUE(std::regex_match(line, marked)) << line;
            starts += line.find("starting") != std::string::npos;
        } else {
            reportLines += line + "\n";
        }
    }
    EXPECT_TRUE(std::regex_match(reportLines, report)) << text;
    EXPECT_EQ(starts, 4) << text;  // two engines for each of two games at once
}

// True once the process has ended; a zombie waiting for its parent has ended.
bool ProcessEnded(pid_t pid) {
    // Linux shows a process here as its id, its name in brackets and its state, as in "123 (sh)
    // S". The name may itself hold spaces and brackets, so the last closing bracket is searched
    // for, and the state stands two characters after it. When the process is gone there is no
    // file, the text stays empty and the answer is true.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const size_t paren = text.rfind(')');
    if (paren == std::string::npos || paren + 2 >= text.size()) return true;
    const char state = text[paren + 2];
    return state == 'Z' || state == 'X';
}

// The helpers a forking engine recorded, none of them still running after a short while (a
// killed process takes a moment to go).
void ExpectNoneLeft(const std::string& pidFile, size_t atLeast, const std::string& what) {
    std::vector<pid_t> pids;
    std::ifstream in(pidFile);
    for (pid_t pid; in >> pid;) pids.push_back(pid);
    // Without a least number an empty pid file would pass, although no helper had ever been
    // started.
    EXPECT_GE(pids.size(), atLeast) << what;
    for (pid_t pid : pids) {
        // Up to 200 waits of 10 ms, so about two seconds for each helper before it counts as left
        // behind.
        for (int wait = 0; wait < 200 && !ProcessEnded(pid); wait++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(ProcessEnded(pid)) << what << ": helper " << pid << " still runs";
        // Keeps a failed test from leaving the helper running on the machine.
        if (!ProcessEnded(pid)) kill(pid, SIGKILL);
    }
}

// Engines that start a helper process: every helper ends with its engine, whether the engine
// quits at the end of the match or is killed for a fault, and an engine that crashed while its
// helper holds its output open is seen to have crashed, not taken for one that hangs.
TEST(Match, EngineThatForksLeavesNoProcessBehind) {
    // The number of helpers follows the engine starts. Two engines that play on give 2. An engine
    // that crashes or hangs in game 1 is started again for game 2, which gives 3 with the other
    // engine's single start.
    const struct {
        const char* mode;
        const char* counts;
        const char* reason;  // of game 1, where engine 2 has White
        size_t helpers;      // engine starts, at least
    } cases[] = {
        {"first", "crashes 0, hangs 0, illegal moves 0", nullptr, 2},
        {"crash", "crashes 2, hangs 0, illegal moves 0", "White's engine ended (signal 6)", 3},
        {"silent", "crashes 0, hangs 2, illegal moves 0", "White's engine gave no move in 1100 ms",
         3},
    };
    for (const auto& c : cases) {
        const std::string pidFile = TempPath("helpers");
        // The cases share one path, and ids left from the case before would count as helpers of
        // this one.
        std::remove(pidFile.c_str());
        TMatchOptions options;
        // Both engines record their helpers in the same file, so one check covers them both.
        options.engines[0] = "sh " + FORKING + " " + pidFile + " " + STANDIN + " first";
        options.engines[1] = "sh " + FORKING + " " + pidFile + " " + STANDIN + " " + c.mode;
        options.games = 2;
        options.moveTime = 50;
        const TRun run = RunToEnd(options);
        EXPECT_EQ(run.status, 0) << c.mode << ": " << run.err;
        EXPECT_NE(run.out.find(std::string("engine 2: ") + c.counts + "\n"), std::string::npos)
            << c.mode << ": " << run.out;
        if (c.reason) {
            const std::vector<std::string> endings = Tag(run.pdn, "Termination");
            ASSERT_FALSE(endings.empty()) << run.pdn;
            EXPECT_EQ(endings[0], c.reason);
        }
        ExpectNoneLeft(pidFile, c.helpers, c.mode);
        std::remove(pidFile.c_str());
    }
}

// The runner ended by a signal in the middle of a match ends its engines' groups first, though
// they no longer share its group, then ends by that signal.
TEST(Match, RunnerEndedBySignalLeavesNoProcessBehind) {
    for (const int signal : {SIGTERM, SIGINT}) {
        const std::string pidFile = TempPath("helpers");
        std::remove(pidFile.c_str());
        const std::string engine = "sh " + FORKING + " " + pidFile + " " + STANDIN;
        std::vector<std::string> args = {ENGINE,       "match", "--engine", engine,
                                         "--engine",   engine,  "--games",  "1000",
                                         "--movetime", "20",    "--pgn",    "/dev/null"};
        const pid_t runner = Spawn(args, "/dev/null");
        ASSERT_GT(runner, 0);
        // Both engines running, with their helpers.
        for (int wait = 0; wait < 1000; wait++) {
            std::ifstream in(pidFile);
            std::string line;
            int lines = 0;
            while (std::getline(in, line)) lines++;
            if (lines >= 2) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        kill(runner, signal);
        int status = 0;
        ASSERT_EQ(waitpid(runner, &status, 0), runner);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        ExpectNoneLeft(pidFile, 2, strsignal(signal));
        std::remove(pidFile.c_str());
    }
}

// A game thread that cannot be made is reported before any game, and the match ends with 1.
TEST(Match, ThreadThatCannotBeMadeStopsBeforeAnyGame) {
    // The number allowed is that of thread starts that succeed. No more threads are asked for than
    // there are games, so a concurrency of 8 with 4 games is reported as "of 4 threads".
    const struct {
        int allowed;
        int concurrency;
        const char* error;
    } cases[] = {
        {0, 1, "--concurrency 1: only 0 of 1 threads could be started; no game was played"},
        {1, 3, "--concurrency 3: only 1 of 3 threads could be started; no game was played"},
        {2, 8, "--concurrency 8: only 2 of 4 threads could be started"},  // 4 games, 4 threads
    };
    for (const auto& c : cases) {
        TMatchOptions options;
        options.engines[0] = options.engines[1] = STANDIN;
        options.games = 4;
        options.moveTime = 10;
        options.concurrency = c.concurrency;
        ThreadStartsAllowed = c.allowed;
        const TRun run = RunToEnd(options);
        // Lifts the limit before anything is checked. It is global, and a limit left in place
        // would break later tests that start threads.
        ThreadStartsAllowed = -1;
        EXPECT_EQ(run.status, 1) << c.error;
        EXPECT_NE(run.err.find(std::string("match: ") + c.error), std::string::npos) << run.err;
        EXPECT_EQ(run.out.find("score"), std::string::npos) << run.out;
        EXPECT_EQ(run.pdn, "");
    }
}

// Many games at once under a low soft limit of open files: the runner raises it for the pipes
// to its engines instead of stopping part way.
TEST(Match, ManyGamesAtOnceUnderALowOpenFileLimit) {
    const std::string outPath = TempPath("limit_out");
    const std::string command = "ulimit -Sn 40 && exec '" + ENGINE + "' match --engine '" +
                                STANDIN + "' --engine '" + STANDIN +
                                "' --games 16 --movetime 10 --concurrency 8 2>&1";
    std::vector<std::string> args = {"/bin/sh", "-c", command};
    const pid_t pid = Spawn(args, outPath);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    const std::string out = ReadAll(outPath);
    std::remove(outPath.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << ": " << out;
    EXPECT_NE(out.find("\nscore "), std::string::npos) << out;
}

// The games of a PDN text without their Date tags (a run may pass midnight).
std::string WithoutDates(const std::string& pdn) {
    // The line break goes with the tag, so no empty line is left to differ.
    return std::regex_replace(pdn, std::regex("\\[Date \"[^\"]*\"\\]\n"), "");
}

// Each shard's games, written to a file of its own for the merge.
std::vector<std::string> PlayShards(TMatchOptions options, int shards) {
    std::vector<std::string> files;
    for (int k = 1; k <= shards; k++) {
        options.shard = k;
        options.shards = shards;
        const TRun run = RunToEnd(options);
        EXPECT_EQ(run.status, 0) << run.err;
        files.push_back(TempPath("shard" + std::to_string(k) + ".pdn"));
        WriteFile(files.back(), run.pdn);
    }
    return files;
}

// With engines that play the same moves every time, the shards merged are one run of the
// whole list: the same games in the same order, the same fault counts and the same score.
TEST(MatchShards, MergedShardsEqualOneRunOfTheWholeList) {
    const struct {
        const char* second;  // the second engine's mode
        int games, shards;
    } cases[] = {
        {"first", 11, 3}, {"first", 8, 4}, {"crash", 5, 2}, {"illegal", 6, 3}, {"first", 4, 1},
    };
    for (const auto& c : cases) {
        TMatchOptions options;
        options.engines[0] = STANDIN;
        options.engines[1] = STANDIN + " " + c.second;
        options.games = c.games;
        options.moveTime = 10;
        options.concurrency = 2;
        // Played before any shard is set in the options, so this run has the whole list and is the
        // measure for the merge.
        const TRun whole = RunToEnd(options);
        ASSERT_EQ(whole.status, 0) << whole.err;
        const std::vector<std::string> files = PlayShards(options, c.shards);
        // Given in any order.
        std::vector<std::string> shuffled(files.rbegin(), files.rend());
        // The files go in last shard first, so equal texts below show that the merge orders the
        // games by round. They also show that merged games no longer carry the Shard tag of their
        // file.
        const TRun merged = MergeToEnd(shuffled, true);
        for (const std::string& f : files) std::remove(f.c_str());
        const std::string what = std::string(c.second) + ", " + std::to_string(c.games) +
                                 " games in " + std::to_string(c.shards);
        EXPECT_EQ(merged.status, 0) << what << ": " << merged.err;
        EXPECT_EQ(merged.out, whole.out) << what;
        EXPECT_EQ(WithoutDates(merged.pdn), WithoutDates(whole.pdn)) << what;
    }
}

// A merge that cannot be the whole match says why and prints no score.
TEST(MatchShards, MergeRefusesFilesThatAreNotOneWholeMatch) {
    TMatchOptions options;
    options.engines[0] = STANDIN;
    options.engines[1] = STANDIN + " first";
    options.games = 6;
    options.moveTime = 10;
    const std::vector<std::string> files = PlayShards(options, 3);
    const std::string shard2 = ReadAll(files[1]);
    const std::string other = TempPath("other.pdn");
    auto edited = [&](const std::string& from, const std::string& to) {
        std::string text = shard2;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    const struct {
        std::string text;  // in place of shard 2; empty to leave it out
        const char* error;
    } cases[] = {
        {"", "2 of the 6 games missing, the first round 3 of shard 2/3"},
        {shard2, "round 3 twice"},
        {edited("[Round \"4\"]", "[Round \"2\"]"), "round 2 is not one of shard 2/3's"},
        // Engine 1 has Black in odd rounds: an even round turned odd has them the wrong way.
        {edited("[Round \"4\"]", "[Round \"5\"]"), "other engines than in"},
        {edited("[Shard \"2/3\"]", "[Shard \"2/2\"]"), "of another match than"},
        {edited("[Games \"6\"]", "[Games \"8\"]"), "of another match than"},
        {edited("[Shard \"2/3\"]", "[Shard \"x\"]"), "bad Shard or Games tag"},
        {edited(STANDIN + " first", STANDIN + " silent"), "other engines than in"},
        {edited("[Result \"", "[Result \"*"), "no Result tag"},
        {edited("[Termination \"", "[Termination \"White's engine exploded; "),
         "names a fault the runner never writes"},
        {edited("1. ", "1. 1-5 "), "game 1: move 1"},
        {"[Event \"x\"]\n\n*\n", "no Round tag"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> inputs = {files[0], files[2]};
        if (!c.text.empty()) {
            WriteFile(other, c.text);
            inputs.push_back(other);
        }
        if (c.text == shard2) inputs.push_back(files[1]);
        const TRun run = MergeToEnd(inputs, false);
        EXPECT_EQ(run.status, 1) << c.error;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << c.error << ": " << run.err;
        EXPECT_EQ(run.out, "") << c.error;
    }
    // A game lost by a fault whose Result gives the win to the engine at fault.
    TMatchOptions faulty = options;
    faulty.engines[1] = STANDIN + " crash";
    faulty.games = 2;
    const TRun crashes = RunToEnd(faulty);
    std::string text = crashes.pdn;
    text.replace(text.find("[Result \"1-0\"]"), 14, "[Result \"0-1\"]");
    WriteFile(other, text);
    TRun run = MergeToEnd({other}, false);
    EXPECT_NE(run.err.find("its Result 0-1 does not fit how it ended"), std::string::npos)
        << run.err;
    // Nothing to merge, and merged games never overwrite a shard's file.
    WriteFile(other, "");
    run = MergeToEnd({other}, false);
    EXPECT_NE(run.err.find("no games in the files"), std::string::npos) << run.err;
    std::FILE* sink = std::fopen("/dev/null", "w");
    const std::string before = ReadAll(files[0]);
    EXPECT_EQ(MergeMatch(files, "", files[0], sink, sink), 1);
    std::fclose(sink);
    EXPECT_EQ(ReadAll(files[0]), before);
    std::remove(other.c_str());
    for (const std::string& f : files) std::remove(f.c_str());
}

// The game of a PDN text whose Round tag is round, edited; the other games as they were.
std::string EditRound(const std::string& pdn, int round,
                      const std::function<std::string(const std::string&)>& edit) {
    const size_t at = pdn.find("[Round \"" + std::to_string(round) + "\"]");
    EXPECT_NE(at, std::string::npos) << "round " << round;
    if (at == std::string::npos) return pdn;
    const size_t begin = pdn.rfind("[Event ", at);
    const size_t next = pdn.find("\n[Event ", at);
    const size_t end = next == std::string::npos ? pdn.size() : next + 1;
    return pdn.substr(0, begin) + edit(pdn.substr(begin, end - begin)) + pdn.substr(end);
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

std::string WithTag(const std::string& game, const std::string& name, const std::string& value) {
    const std::vector<std::string> old = Tag(game, name);
    if (old.empty()) return Replaced(game, "\n\n", "\n[" + name + " \"" + value + "\"]\n\n");
    return Replaced(game, "[" + name + " \"" + old[0] + "\"]", "[" + name + " \"" + value + "\"]");
}

// The result changed in both places, the tag and after the moves.
std::string WithResult(const std::string& game, const std::string& result) {
    const std::string old = Tag(game, "Result").at(0);
    std::string text = WithTag(game, "Result", result);
    const size_t at = text.rfind(old);
    if (at != std::string::npos) text.replace(at, old.size(), result);
    return text;
}

TPdnGame Parsed(const std::string& game) {
    std::istringstream in(game);
    TPdnGame parsed;
    std::string error;
    EXPECT_TRUE(ReadPdn(in, parsed, error)) << error;
    return parsed;
}

// The position after the first count moves.
TPosition PositionAfter(const TPdnGame& game, size_t count) {
    TPosition position;
    position.Set(game.initialBoard, game.initialSide);
    for (size_t i = 0; i < count; i++) position.Play(game.moves[i].data());
    return position;
}

// The game with its moves from..to only (to -1: half of them), numbered afresh, starting from
// where they were played; its result after them as it was.
std::string Played(const std::string& game, size_t from, int to) {
    const TPdnGame parsed = Parsed(game);
    const size_t end = to < 0 ? parsed.moves.size() / 2 : size_t(to);
    const TPosition start = PositionAfter(parsed, from);
    std::string tags = game.substr(0, game.find("\n\n") + 2);
    if (from > 0) tags = WithTag(tags, "FEN", FormatFen(start));
    std::string moves;
    TPlayer side = start.Turn;
    for (size_t i = from, number = 1; i < end && i < parsed.moves.size(); i++) {
        if (side == BLACK || i == from)
            moves += std::to_string(number) + (side == BLACK ? ". " : "... ");
        moves += FullMoveText(parsed.moves[i].data()) + " ";
        if (side == WHITE) number++;
        side = Other(side);
    }
    return tags + moves + Tag(game, "Result").at(0) + "\n\n";
}
std::string CutTo(const std::string& game, int count) {
    return Played(game, 0, count);
}

// The side to move after the first count moves, and a legal move there.
TPlayer SideAfter(const std::string& game, int count) {
    const TPdnGame parsed = Parsed(game);
    return count % 2 == 0 ? parsed.initialSide : Other(parsed.initialSide);
}
std::string LegalMoveAfter(const std::string& game, size_t count) {
    TPosition position = PositionAfter(Parsed(game), count);
    TMoveList list;
    TMoveGenerator.MakeMoveList(position.Board, position.Turn, &list);
    EXPECT_GT(list.NumMoves, 0);
    return list.NumMoves > 0 ? FullMoveText(list.Moves[0]) : "";
}
size_t MovesOf(const std::string& game) {
    return Parsed(game).moves.size();
}

std::string Engine(TPlayer side) {
    return std::string(side == BLACK ? "Black" : "White") + "'s engine ";
}
std::string WinOf(TPlayer side) {
    return side == BLACK ? "1-0" : "0-1";
}

// Games whose tags claim what their moves do not bear out are refused, naming the file and the
// round, with nothing counted or written; the same games untouched merge as one run.
TEST(MatchShards, MergeRefusesGamesTheirReplayDoesNotBearOut) {
    // Round 1 and 2: Black runs out of moves; 3 and 4: Black takes White's last man in one move;
    // 5 and 6: two kings until the same position comes round a third time.
    const std::string openings = TempPath("forgery_openings.txt");
    WriteFile(openings,
              "B:W21-32:B1-12 12-16 24-20 16-19\n"
              "B:W18:B15\n"
              "B:WK29:BK4\n");
    TMatchOptions options;
    options.engines[0] = STANDIN;
    options.engines[1] = STANDIN + " first";
    options.games = 6;
    options.moveTime = 10;
    options.openings = openings;
    const TRun whole = RunToEnd(options);
    ASSERT_EQ(whole.status, 0) << whole.err;
    ASSERT_EQ(
        Tag(whole.pdn, "Termination"),
        (std::vector<std::string>{"Black has no move", "Black has no move", "White has no move",
                                  "White has no move", "the same position for the third time",
                                  "the same position for the third time"}));
    const std::vector<std::string> files = PlayShards(options, 3);  // rounds 1-2, 3-4, 5-6

    // Untouched, with the openings they were played from: one run of the whole list.
    TRun merged = MergeToEnd(files, true, openings);
    EXPECT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(merged.out, whole.out);
    EXPECT_EQ(WithoutDates(merged.pdn), WithoutDates(whole.pdn));
    // Without them every three-ply start is taken, which these games do not play.
    merged = MergeToEnd(files, true);
    EXPECT_EQ(merged.status, 1);
    EXPECT_NE(merged.err.find(files[1] +
                              ": game 1 (round 3): it starts from B:W18:B15, not from opening 2 of "
                              "the match's 216 (12-16 24-20 11-15 from the start); a match played "
                              "with --openings is merged with the same --openings"),
              std::string::npos)
        << merged.err;

    const std::string shard1 = ReadAll(files[0]);
    const std::string round1 = shard1.substr(0, shard1.find("\n[Event ") + 1);
    const size_t half = MovesOf(round1) / 2;
    const TPlayer halfSide = SideAfter(round1, int(half));
    const struct {
        const char* what;
        int shard, round;
        std::function<std::string(const std::string&)> edit;
        std::string error;
    } cases[] = {
        {"a draw edited to a win", 3, 5, [](auto g) { return WithResult(g, "1-0"); },
         "its Result 1-0 does not fit how it ended (the same position for the third time): "
         "1/2-1/2"},
        {"a loss turned into a win", 1, 1, [](auto g) { return WithResult(g, "1-0"); },
         "its Result 1-0 does not fit how it ended (Black has no move): 0-1"},
        {"cut to half its moves, still Black has no move", 1, 1,
         [](auto g) { return CutTo(g, -1); },
         "its Termination is \"Black has no move\", but the game goes on after its last move, " +
             std::string(halfSide == BLACK ? "Black" : "White") + " to move"},
        {"a draw whose Termination says an engine was killed", 3, 5,
         [&](auto g) {
             const TPlayer side = SideAfter(g, int(MovesOf(g)));
             return WithResult(WithTag(g, "Termination", Engine(side) + "ended (signal 9)"),
                               WinOf(Other(side)));
         },
         "ended (signal 9)\", but the game ended by the rules: the same position for the third "
         "time"},
        {"a loss whose Termination says the winner's engine was killed", 1, 1,
         [](auto g) { return WithTag(g, "Termination", "Black's engine ended (signal 9)"); },
         "its Termination is \"Black's engine ended (signal 9)\", but the game ended by the rules: "
         "Black has no move"},
        {"another start", 2, 3, [](auto g) { return WithTag(g, "FEN", "B:W18,32:B15"); },
         "it starts from B:W18,32:B15, not from opening 2 of the match's 3 (B:W18:B15)"},
        // The same game, its opening played before the start it gives.
        {"a start after the opening's moves", 1, 2, [](auto g) { return Played(g, 3, 1000); },
         "it starts from W:W20,21,22,23,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,11,19, not "
         "from opening 1 of the match's 3 (12-16 24-20 16-19 from the start)"},
        // The cut game handed to the engine that was to move: only where it stops.
        {"a fault of the side not to move", 1, 1,
         [&](auto g) {
             return WithResult(
                 WithTag(CutTo(g, -1), "Termination", Engine(Other(halfSide)) + "ended (signal 9)"),
                 WinOf(halfSide));
         },
         "ended (signal 9)\", but " + std::string(halfSide == BLACK ? "Black" : "White") +
             " was to move at the end"},
        {"a fault before the game after moves were played", 1, 1,
         [&](auto g) {
             return WithResult(
                 WithTag(CutTo(g, -1), "Termination", Engine(halfSide) + "ended before the game"),
                 WinOf(Other(halfSide)));
         },
         "failed before the game, but " + std::to_string(half - 3) + " moves follow the opening"},
        {"an illegal move that is legal", 1, 1,
         [&](auto g) {
             return WithResult(
                 WithTag(CutTo(g, -1), "Termination",
                         Engine(halfSide) + "gave an illegal move " + LegalMoveAfter(g, half)),
                 WinOf(Other(halfSide)));
         },
         "that is a legal move at the end"},
        {"a game that stops inside its opening", 1, 2,
         [](auto g) {
             return WithResult(
                 WithTag(CutTo(g, 1), "Termination", "White's engine ended (signal 9)"), "1-0");
         },
         "it stops within opening 1 of the match's 3"},
        {"moves after the draw", 3, 5,
         [&](auto g) {
             const std::string next = LegalMoveAfter(g, MovesOf(g));
             return Replaced(g, " 1/2-1/2\n", " " + next + " 1/2-1/2\n");
         },
         " is played after the game ended (the same position for the third time)"},
        {"the result after the moves edited alone", 3, 5,
         [](auto g) { return Replaced(g, " 1/2-1/2\n", " 1-0\n"); },
         "its moves end with 1-0, but its Result tag is 1/2-1/2"},
    };
    const std::string forged = TempPath("forged.pdn");
    for (const auto& c : cases) {
        std::vector<std::string> inputs = files;
        inputs[size_t(c.shard - 1)] = forged;
        WriteFile(forged, EditRound(ReadAll(files[size_t(c.shard - 1)]), c.round, c.edit));
        const TRun run = MergeToEnd(inputs, true, openings);
        EXPECT_EQ(run.status, 1) << c.what;
        const std::string where = forged + ": game " + std::to_string(2 - c.round % 2) +
                                  " (round " + std::to_string(c.round) + "): ";
        EXPECT_NE(run.err.find("match merge: " + where), std::string::npos)
            << c.what << ": " << run.err;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << c.what << ": " << run.err;
        EXPECT_EQ(run.out, "") << c.what;
        EXPECT_EQ(run.pdn, OLD_MERGED) << c.what;
    }
    std::remove(forged.c_str());
    std::remove(openings.c_str());
    for (const std::string& f : files) std::remove(f.c_str());
}

// The command's own help and its usage errors, as the program prints them.
TEST(MatchCommand, HelpOnOutputUsageErrorsOnErrorWithStatus2) {
    const struct {
        std::vector<std::string> args;
        int status;
        const char* out;  // a text the standard output holds, or null for nothing
        const char* err;
    } cases[] = {
        {{"match", "--help"}, 0, "usage: quorl-engine match --engine", nullptr},
        {{"match", "merge", "--help"}, 0, "usage: quorl-engine match merge FILE.pdn", nullptr},
        {{"match", "--games"}, 2, nullptr, "match: --games needs a value\nusage:"},
        {{"match", "merge"}, 2, nullptr, "usage: quorl-engine match merge"},
        {{"match", "merge", "a.pdn", "--bogus"}, 2, nullptr, "match merge: unknown option --bogus"},
        {{"match", "merge", "a.pdn", "--pgn"}, 2, nullptr, "match merge: --pgn needs a value"},
    };
    for (const auto& c : cases) {
        const std::string outPath = TempPath("cmd_out"), errPath = TempPath("cmd_err");
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), ENGINE);
        const pid_t pid = Spawn(args, outPath, errPath);
        ASSERT_GT(pid, 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        const std::string out = ReadAll(outPath), err = ReadAll(errPath);
        std::remove(outPath.c_str());
        std::remove(errPath.c_str());
        const std::string what = c.args[1] + (c.args.size() > 2 ? " " + c.args[2] : "");
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.status) << what << ": " << status;
        EXPECT_NE(out.find(c.out ? c.out : ""), std::string::npos) << what << ": " << out;
        EXPECT_EQ(out.empty(), c.out == nullptr) << what << ": " << out;
        EXPECT_NE(err.find(c.err ? c.err : ""), std::string::npos) << what << ": " << err;
        EXPECT_EQ(err.empty(), c.err == nullptr) << what << ": " << err;
    }
}

}  // namespace
