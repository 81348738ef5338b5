// quorl-engine annotate, end to end on the built program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "core/fen.h"
#include "core/movegen.h"
#include "core/movetext.h"
#include "record/pdn.h"

namespace {

// What one finished run left behind; Wait fills it in, and -1 remains only until then.
struct TRun {
    int status = -1;  // exit status, or 128 + the signal that ended it
    std::string out, err;
};

class AnnotateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name keep test processes running side by side out of each
        // other's folders. Ids get reused, so anything an earlier killed run left under the same
        // name is cleared first.
        dir = std::filesystem::temp_directory_path() /
              ("annotate_test_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string Path(const std::string& name) const { return (dir / name).string(); }
    void WriteFile(const std::string& name, const std::string& bytes) const {
        // The stream is a temporary, so the file is flushed and closed when this statement ends,
        // before a child can open it.
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    // A file that can't be opened reads as an empty string, so a test that cares whether it exists
    // has to ask separately.
    std::string ReadFile(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Sorted because directory order is unspecified. Dot files are listed too, so call it after
    // Wait has removed .out and .err.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Starts quorl-engine annotate ARGS with its output in files of the folder; memoryLimit,
    // when given, caps its address space (bytes).
    pid_t Start(const std::vector<std::string>& args, long memoryLimit = 0) const {
        const pid_t pid = fork();
        if (pid == 0) {
            if (memoryLimit > 0) {
                const rlimit limit{rlim_t(memoryLimit), rlim_t(memoryLimit)};
                setrlimit(RLIMIT_AS, &limit);
            }
            const int out = open(Path(".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open(Path(".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(err, 2);
            std::vector<std::string> words{QUORL_ENGINE_PATH, "--engine", engineName, "annotate"};
            words.insert(words.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (auto& w : words) argv.push_back(w.data());
            argv.push_back(nullptr);
            execv(QUORL_ENGINE_PATH, argv.data());
            _exit(127);
        }
        return pid;
    }

    // Waits for it; a run that hangs is ended after a long guard (no speed check).
    TRun Wait(pid_t pid) {
        TRun run;
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        // With WNOHANG, waitpid returns 0 while the child is still running, so the loop can watch
        // the deadline between short sleeps.
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                // The killed child still has to be reaped. This call blocks until it is gone and
                // fills status, so the run reports 128 + 9 = 137.
                waitpid(pid, &status, 0);
                ADD_FAILURE() << "annotate hung";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Same convention as a shell: a child ended by SIGINT (2) gives 130, and so does one that
        // exits with 130 itself.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        run.out = ReadFile(".out");
        run.err = ReadFile(".err");
        // Removed once read, so that Files() shows only what the test and the program wrote.
        std::filesystem::remove(Path(".out"));
        std::filesystem::remove(Path(".err"));
        return run;
    }

    TRun Annotate(const std::vector<std::string>& args) { return Wait(Start(args)); }

    std::filesystem::path dir;
    // The classic engine's annotations, which these tests know move by move.
    std::string engineName = "classic";
};

std::vector<TPdnGame> Games(const std::string& text) {
    return ReadPdnGames(text);
}

// Black could win with 15-18 (26-22 18x25 and White has nothing left); 15-19 throws it away.
const char STUDY[] =
    "[Event \"Club\"]\n[Black \"Smith\"]\n[White \"Jones\"]\n[Round \"2\"]\n[Annotator \"x\"]\n"
    "[FEN \"B:W26:B15,16\"]\n\n"
    "{A study} 1. 15-19 {here} (1. 15-18 26-22 18x25) 26-22 $1 2. 19-23 ; to the side\n"
    "22-18 *\n";
// Four single moves from the usual start, with no tags or notes, so it also covers default player
// names and a game that carries nothing to preserve.
const char OPENING[] = "1. 11-15 23-19 2. 8-11 22-17 *\n";

// After 15-18 White loses its man in 3 whichever way it goes, so either line is the win; the
// evaluation picks which one the search shows.
bool NamesTheWin(const std::string& comment) {
    return comment.find("best 15-18 win in 3: 15-18 26-22 18x25") != std::string::npos ||
           comment.find("best 15-18 win in 3: 15-18 26-23 18x27") != std::string::npos;
}

std::string Notes(const std::vector<std::string>& notes) {
    std::string all;
    for (const std::string& n : notes) all += n + " ";
    return all;
}

// "+0.35" or "-1.20" as 35 or -120.
bool Hundredths(const std::string& text, int& value) {
    if (text.size() < 5 || (text[0] != '+' && text[0] != '-') || text[text.size() - 3] != '.')
        return false;
    const std::string digits = text.substr(1, text.size() - 4) + text.substr(text.size() - 2);
    if (digits.find_first_not_of("0123456789") != std::string::npos) return false;
    value = (text[0] == '-' ? -1 : 1) * std::stoi(digits);
    return true;
}

// Moves on by one character after each hit, so overlapping matches count: "aa" is found twice in
// "aaa". A prefix also counts every longer text that begins with it.
int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

TEST_F(AnnotateTest, TheBlunderIsMarkedWithTheWinningMoveAndNothingOfTheInputIsLost) {
    WriteFile("in.pdn", std::string(STUDY) + "\n" + OPENING);
    const TRun run = Annotate({Path("in.pdn"), "-o", Path("out.pdn"), "--depth", "11"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");

    const std::vector<TPdnGame> in = Games(ReadFile("in.pdn"));
    const std::vector<TPdnGame> out = Games(ReadFile("out.pdn"));
    ASSERT_EQ(out.size(), in.size());
    for (size_t g = 0; g < in.size(); g++) {
        ASSERT_EQ(out[g].error, "") << g;
        EXPECT_EQ(out[g].moves, in[g].moves) << g;
        EXPECT_EQ(std::vector<int>(out[g].initialBoard, out[g].initialBoard + BOARD_SIZE),
                  std::vector<int>(in[g].initialBoard, in[g].initialBoard + BOARD_SIZE));
        EXPECT_EQ(out[g].initialSide, in[g].initialSide);
        for (const TPdnTag& tag : in[g].tags) {
            if (tag.name == "FEN") continue;  // compared as the position
            const std::string* value = out[g].Tag(tag.name);
            ASSERT_NE(value, nullptr) << tag.name;
            EXPECT_EQ(*value, tag.value) << tag.name;
        }
        // Every note read stands after the same move, in the same order, the new ones added.
        ASSERT_EQ(out[g].notes.size(), in[g].notes.size());
        for (size_t i = 0; i < in[g].notes.size(); i++) {
            std::vector<std::string> kept;
            for (const std::string& note : out[g].notes[i])
                if (std::find(in[g].notes[i].begin(), in[g].notes[i].end(), note) !=
                    in[g].notes[i].end())
                    kept.push_back(note);
            EXPECT_EQ(kept, in[g].notes[i]) << "game " << g + 1 << ", after move " << i;
            if (i > 0) {
                EXPECT_EQ(out[g].notes[i].size(), in[g].notes[i].size() + 1) << i;
            }
        }
    }
    const TPdnGame& study = out[0];
    EXPECT_EQ(study.written[0], "15-19??");
    const std::string comment = study.notes[1][0];
    EXPECT_TRUE(NamesTheWin(comment)) << comment;
    EXPECT_NE(Notes(study.notes[0])
                  .find("Black (Smith): 0 ?!, 0 ?, 1 ??; White (Jones): 0 ?!, "
                        "0 ?, 0 ??"),
              std::string::npos)
        << Notes(study.notes[0]);
    for (size_t i = 1; i < study.written.size(); i++)
        EXPECT_EQ(study.written[i], in[0].written[i]) << i;
}

// The strong engine, which annotate uses unless told otherwise, finds the same blunder and
// says which engine searched; --engine among annotate's own words chooses too.
TEST_F(AnnotateTest, EitherEngineAnnotatesAndTheSummaryNamesIt) {
    WriteFile("in.pdn", STUDY);
    const struct {
        const char* before;             // --engine before annotate
        std::vector<std::string> more;  // annotate's own words
        const char* named;
    } cases[] = {
        {"strong", {}, "depth 11, strong engine."},
        {"classic", {"--engine", "strong"}, "depth 11, strong engine."},
        {"strong", {"--engine", "classic"}, "depth 11, classic engine."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        engineName = c.before;
        std::vector<std::string> args{Path("in.pdn"), "--depth", "11"};
        args.insert(args.end(), c.more.begin(), c.more.end());
        const TRun run = Annotate(args);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<TPdnGame> out = Games(run.out);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].written[0], "15-19??");
        EXPECT_TRUE(NamesTheWin(out[0].notes[1][0])) << out[0].notes[1][0];
        EXPECT_NE(Notes(out[0].notes[0]).find(c.named), std::string::npos)
            << Notes(out[0].notes[0]);
    }
    engineName = "strong";
    const TRun wrong = Annotate({Path("in.pdn"), "--engine", "fast"});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.err.find("--engine needs classic or strong"), std::string::npos) << wrong.err;
    // The strong engine takes deeper searches than the classic: on a game whose positions are
    // solved at once, since how long a deep search of an open ending takes is no concern here.
    WriteFile("solved.pdn", "[FEN \"B:W26:B15,16\"]\n\n1. 15-18 26-22 *\n");
    EXPECT_EQ(Annotate({Path("solved.pdn"), "--depth", "60"}).status, 0);
    EXPECT_EQ(Annotate({Path("solved.pdn"), "--depth", "101"}).status, 2);
}

TEST_F(AnnotateTest, TheThresholdsOfTheMarksCanBeSet) {
    // The blunder loses 15-18's win (drawn as 1000) for about two men.
    WriteFile("in.pdn", STUDY);
    // The engine's move is named with the mark, from the inaccuracy on.
    struct Case {
        std::vector<std::string> thresholds;
        const char* written;
        bool named;
    };
    const Case cases[] = {
        {{}, "15-19??", true},
        {{"--blunder", "900"}, "15-19?", true},
        {{"--mistake", "900", "--blunder", "900"}, "15-19?!", true},
        {{"--inaccuracy", "900", "--mistake", "900", "--blunder", "900"}, "15-19", false},
        {{"--inaccuracy", "1", "--mistake", "2", "--blunder", "3"}, "15-19??", true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{Path("in.pdn"), "--depth", "11"};
        args.insert(args.end(), c.thresholds.begin(), c.thresholds.end());
        const TRun run = Annotate(args);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<TPdnGame> out = Games(run.out);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].written[0], c.written) << c.thresholds.size();
        ASSERT_FALSE(out[0].notes[1].empty());
        const std::string& comment = out[0].notes[1][0];
        EXPECT_EQ(comment.find(", best 15-18 win in 3: 15-18") != std::string::npos, c.named)
            << comment;
    }
}

// Over a whole game: every move the engine names beats the one played by the inaccuracy, and
// a comment without it is only the score.
TEST_F(AnnotateTest, TheEngineNamesOnlyMovesThatAreBetterByTheInaccuracy) {
    // Thirty plies of moves picked by rule, good and bad.
    TPosition at;
    StartPosition(at);
    std::string moves;
    for (int ply = 0; ply < 30; ply++) {
        TMoveList list;
        TMoveGenerator.MakeMoveList(at.Board, at.Turn, &list);
        if (list.NumMoves == 0) break;
        const int* move = list.Moves[ply * 7 % list.NumMoves];
        if (ply % 2 == 0) moves += std::to_string(ply / 2 + 1) + ". ";
        moves += FullMoveText(move) + " ";
        at.Play(move);
    }
    WriteFile("in.pdn", moves + "*\n");
    const TRun run = Annotate({Path("in.pdn"), "--depth", "7"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<TPdnGame> out = Games(run.out);
    ASSERT_EQ(out.size(), 1u);
    // "{PLAYED}", "{PLAYED, only move}" or "{PLAYED, best MOVE BEST: LINE}".
    for (size_t i = 1; i < out[0].notes.size(); i++) {
        ASSERT_FALSE(out[0].notes[i].empty()) << i;
        const std::string& comment = out[0].notes[i][0];
        ASSERT_TRUE(comment.size() > 2 && comment.front() == '{' && comment.back() == '}');
        const size_t best = comment.find(", best ");
        if (best == std::string::npos) {
            EXPECT_EQ(out[0].written[i - 1].find('?'), std::string::npos) << comment;
            continue;
        }
        const size_t score = comment.find(' ', best + 7) + 1, colon = comment.find(':', score);
        int played = 0, engine = 0;
        // A win or a loss on either side is beyond every threshold here.
        if (Hundredths(comment.substr(1, best - 1), played) &&
            Hundredths(comment.substr(score, colon - score), engine)) {
            EXPECT_GE(engine - played, 40) << comment;
        }
        EXPECT_NE(out[0].written[i - 1].find('?'), std::string::npos) << comment;
    }
}

TEST_F(AnnotateTest, OneGameOfManyAndAGameThatCannotBeRead) {
    const std::string broken = "[Event \"broken\"]\n1. 11-15 23-19 2. 15-22 *\n";
    // The order sets the numbers used below: the opening is game 1, the broken one game 2 and the
    // study game 3.
    WriteFile("in.pdn", std::string(OPENING) + "\n" + broken + "\n" + STUDY);

    TRun run = Annotate({Path("in.pdn"), "--depth", "9", "--game", "3"});
    // Status 0 although game 2 is broken: with --game, an unreadable game that wasn't chosen
    // doesn't fail the run.
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<TPdnGame> out = Games(run.out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(*out[0].Tag("Event"), "Club");

    // Every game: the one that cannot be read is named and kept as it stood.
    // On two searchers, as the shared-table search runs.
    run = Annotate({Path("in.pdn"), "--depth", "9", "--threads", "2", "-o", Path("out.pdn")});
    // Status 1 reports the unreadable game, yet the output file is still written with all three
    // games.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("game 2: move 2 (Black) 15-22: illegal move"), std::string::npos)
        << run.err;
    const std::string written = ReadFile("out.pdn");
    // Searches for the whole source text of the broken game, so any reformatting of it would fail.
    EXPECT_NE(written.find(broken), std::string::npos) << written;
    out = Games(written);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].error, "");
    EXPECT_NE(out[1].error, "");
    EXPECT_EQ(out[2].written[0], "15-19??");

    // Asked for by number, it is refused.
    run = Annotate({Path("in.pdn"), "--depth", "9", "--game", "2", "-o", Path("two.pdn")});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("game 2: move 2"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(Path("two.pdn")));
}

// What the input held around and inside its games comes through: a byte order mark, the blank
// lines between games as they stood, a tag value of two lines.
TEST_F(AnnotateTest, TheFilesByteOrderMarkBlankLinesAndTagsOfTwoLinesAreKept) {
    const std::string first = "\xEF\xBB\xBF[Event \"Club\"]\r\n[Site \"Town\\\nHall\"]\r\n\r\n";
    const std::string between = "\r\n\r\n";  // after the line end of OPENING
    WriteFile("in.pdn", first + OPENING + between + "[Event \"b\"]\r\n1. 9-13 *\r\n\r\n");
    TRun run = Annotate({Path("in.pdn"), "--depth", "3", "-o", Path("out.pdn")});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string written = ReadFile("out.pdn");
    EXPECT_EQ(written.rfind("\xEF\xBB\xBF[Event \"Club\"]\n[Site \"Town\\\nHall\"]\n", 0), 0u)
        << written;
    EXPECT_NE(written.find(" *\n" + between + "[Event \"b\"]\n"), std::string::npos) << written;
    EXPECT_EQ(written.substr(written.size() - 6), " *\r\n\r\n") << written;
    std::vector<TPdnGame> out = Games(written);
    ASSERT_EQ(out.size(), 2u) << written;
    EXPECT_EQ(out[0].error, "");
    EXPECT_EQ(*out[0].Tag("Site"), "Town\nHall");
    EXPECT_EQ(out[1].error, "");

    // A game alone keeps the mark too.
    run = Annotate({Path("in.pdn"), "--depth", "3", "--game", "2"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("\xEF\xBB\xBF[Event \"b\"]\n", 0), 0u) << run.out;
    EXPECT_EQ(run.out.substr(run.out.size() - 4), " *\r\n") << run.out;
    out = Games(run.out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].moves.size(), 1u);
}

TEST_F(AnnotateTest, MistakenCommandsAreAnsweredAndWriteNothing) {
    WriteFile("in.pdn", OPENING);
    WriteFile("empty.pdn", "\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* error;
    };
    // Status 2 stands for a mistake in the command line itself, status 1 for a sound command that
    // its input file can't satisfy.
    const Case cases[] = {
        {{}, 2, "no input file"},
        {{"in.pdn", "--movetime", "100", "--depth", "9"}, 2, "--movetime or --depth, not both"},
        {{"in.pdn", "--depth", "0"}, 2, "--depth needs a whole number from 1 to 47"},
        {{"in.pdn", "--movetime", "x"}, 2, "--movetime needs a whole number"},
        {{"in.pdn", "--threads"}, 2, "--threads needs a value"},
        {{"in.pdn", "--colour", "red"}, 2, "unknown option --colour"},
        {{"in.pdn", "other.pdn"}, 2, "one input file only"},
        {{"in.pdn", "--plot", "p.txt"}, 2, "--plot needs a file name ending in .svg or .png"},
        {{"in.pdn", "--plot-size", "50x50"}, 2, "--plot-size needs WIDTHxHEIGHT"},
        {{"in.pdn", "--mistake", "500", "--blunder", "100"}, 2, "the thresholds must grow"},
        {{"in.pdn", "--game", "2"}, 1, "no game 2, the file holds 1"},
        {{"none.pdn"}, 1, "none.pdn: cannot open the file"},
        {{"empty.pdn"}, 1, "empty.pdn: no game in the file"},
    };
    for (const Case& c : cases) {
        // An output name goes into every command, so the check below can show that a refused one
        // never creates it.
        std::vector<std::string> args{"-o", Path("out.pdn")};
        // Names ending in .pdn are moved into the test's folder and other words pass unchanged.
        // The size check comes first because size() - 4 would wrap around for a short word such as
        // "9", and substr would throw.
        for (const std::string& a : c.args)
            args.push_back(a.size() > 4 && a.substr(a.size() - 4) == ".pdn" ? Path(a) : a);
        const TRun run = Annotate(args);
        EXPECT_EQ(run.status, c.status) << c.error;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(Path("out.pdn"))) << c.error;
    }
}

TEST_F(AnnotateTest, APictureOfEachGame) {
    WriteFile("in.pdn", std::string(STUDY) + "\n" + OPENING);
    TRun run = Annotate(
        {Path("in.pdn"), "--depth", "9", "-o", Path("out.pdn"), "--plot", Path("plot.svg")});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<TPdnGame> games = Games(ReadFile("in.pdn"));
    for (const TPdnGame& game : games) {
        const std::string svg = ReadFile("plot-" + std::to_string(game.number) + ".svg");
        ASSERT_EQ(svg.rfind("<?xml", 0), 0u) << game.number;
        EXPECT_NE(svg.find("</svg>"), std::string::npos);
        // One point per move, the blunder among them marked.
        EXPECT_EQ(Count(svg, "<circle class=\"move"), int(game.moves.size())) << svg;
        EXPECT_EQ(Count(svg, "<circle class=\"move marked\""), game.number == 1 ? 1 : 0) << svg;
        // The players and the occasion as far as the tags tell it.
        EXPECT_NE(svg.find(game.number == 1 ? "Smith (Black) - Jones (White), Club, round 2<"
                                            : "Black (Black) - White (White)"),
                  std::string::npos)
            << svg;
        EXPECT_EQ(Count(svg, "class=\"move-label\""), game.number == 1 ? 2 : 2) << svg;
    }

    // One game: the name as given; a PNG of the size asked for.
    run = Annotate({Path("in.pdn"), "--depth", "9", "--game", "1", "-o", Path("one.pdn"), "--plot",
                    Path("one.png"), "--plot-size", "640x300"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string png = ReadFile("one.png");
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    auto word = [&png](size_t at) {
        return (unsigned char)png[at] << 24 | (unsigned char)png[at + 1] << 16 |
               (unsigned char)png[at + 2] << 8 | (unsigned char)png[at + 3];
    };
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(word(16), 640);
    EXPECT_EQ(word(20), 300);
}

// Whether the process has a handler for the signal, from its status in /proc.
bool Catches(pid_t pid, int signal) {
    // If the process is gone or the file can't be read, the loop finds no line and the answer is
    // false, so a caller that polls needs its own deadline.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    // SigCgt is a hexadecimal mask in which signal n has bit n - 1: SIGINT (2) is bit 1, SIGTERM
    // (15) is bit 14. substr(7) cuts off the label, and stoull skips the blank after it.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0;
    return false;
}

// Searchers the system cannot give are an error, before anything is searched or written.
TEST_F(AnnotateTest, ThreadsThatCannotStartAreAnError) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit leaves";
#endif
    WriteFile("in.pdn", OPENING);
    // 256 threads' stacks cannot fit in 512 MiB of address space.
    const TRun run = Wait(Start(
        {Path("in.pdn"), "--depth", "5", "--threads", "256", "-o", Path("out.pdn")}, 512L << 20));
    EXPECT_EQ(run.status, 1) << run.err;
    // Compared whole, so a second message or a partial report would fail as well.
    EXPECT_EQ(run.err, "annotate: --threads 256: cannot start a thread\n");
    EXPECT_EQ(Files(), std::vector<std::string>{"in.pdn"});
}

// Ctrl+C or a kill while it searches: no output and no file left half written or beside it.
TEST_F(AnnotateTest, AnInterruptionWritesNothing) {
    WriteFile("in.pdn", OPENING);
    for (const int signal : {SIGINT, SIGTERM}) {
        // Written anew for each signal; its text shows afterwards whether an existing output file
        // was touched.
        WriteFile("out.pdn", "keep");
        const pid_t pid = Start({Path("in.pdn"), "--movetime", "5000", "-o", Path("out.pdn"),
                                 "--plot", Path("plot.svg")});
        // Once it catches the signal (and so has read the games and started searching).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        // A signal sent before the handler is in place would end the process by default, without
        // its message, and the checks below would fail.
        while (!Catches(pid, signal) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        kill(pid, signal);
        const TRun run = Wait(pid);
        // Being killed by the signal outright would give this same status, so the message checked
        // next is what shows that the program handled it.
        EXPECT_EQ(run.status, 128 + signal) << run.err;
        EXPECT_NE(run.err.find("annotate: interrupted; nothing written"), std::string::npos)
            << run.err;
        EXPECT_EQ(ReadFile("out.pdn"), "keep");
        // Neither a plot nor a temporary file may remain beside the two files the test wrote.
        EXPECT_EQ(Files(), (std::vector<std::string>{"in.pdn", "out.pdn"}));
    }
}

}  // namespace
