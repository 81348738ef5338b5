// The strong engine's opening book in the protocol: a game's move from a position in the book
// is the book's, nothing searched; analysis always searches; book on|off and --book FILE|off.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "strong/bitmovegen.h"
#include "strong/bitmovetext.h"
#include "strong/book.h"
#include "tests/strong/search_support.h"
#include "tests/tools/engine_process.h"
#include "tests/tools/shell_command.h"

namespace {

// A search from the right that begins at index 0 can match only there, so this tests the prefix
// without scanning the rest. A string shorter than the prefix gives false.
bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.rfind(prefix, 0) == 0;
}

class BookProtocol : public testing::Test {
  protected:
    void SetUp() override {
        // The start: 9-13 nearly always, 10-14 now and then, never the search's move. After
        // 11-15: only a move of another position, so it is searched.
        const strong::Position start = strong::Position::Start();
        const strong::Position after = start.After(MoveOf(start, "11-15"));
        // The third entry files 9-14, a Black move, under the key of the position after 11-15,
        // where White is to move. The key is found there but the move is not legal, which is the
        // case the analysis loop below needs.
        const std::vector<strong::BookEntry> entries = {
            {start.key, MoveOf(start, "9-13"), 255},
            {start.key, MoveOf(start, "10-14"), 1},
            {after.key, MoveOf(start, "9-14"), 9},
        };
        std::string error;
        ASSERT_TRUE(strong::WriteBook(path, entries.data(), entries.size(), error)) << error;
    }
    void TearDown() override { std::remove(path.c_str()); }

    // The lines up to bestmove.
    static std::vector<std::string> UntilBestMove(EngineProcess& engine) {
        std::vector<std::string> lines;
        // The loop also ends when ReadLine has no line to give, so the result may lack a bestmove.
        // Callers therefore check the size before they index the line before the last.
        while (const std::optional<std::string> line = engine.ReadLine()) {
            lines.push_back(*line);
            if (StartsWith(*line, "bestmove")) break;
        }
        return lines;
    }

    // The path is set when the fixture is built, before SetUp writes the book to it, and the
    // process id keeps parallel runs from sharing the file.
    const std::string path =
        testing::TempDir() + "book_protocol_" + std::to_string(getpid()) + ".book";
};

// One engine process serves the whole test, so the position and the book setting carry over from
// one step to the next.
TEST_F(BookProtocol, AGamesMoveComesFromTheBookAndAnalysisIsSearched) {
    EngineProcess engine({"--book", path});
    ASSERT_TRUE(engine.Started());
    for (const char* go : {"go movetime 5000", "go", "go level 3", "go wtime 60000 btime 60000"}) {
        SCOPED_TRACE(go);
        engine.Send("position startpos");
        engine.Send(go);
        const std::vector<std::string> lines = UntilBestMove(engine);
        // A book move gives exactly one info line and the bestmove. A search would put its depth
        // reports in between or instead.
        ASSERT_EQ(lines.size(), 2u) << "nothing searched";
        // Either book move may be drawn, so the test accepts both but requires the info line to
        // name the same move as bestmove.
        const bool common = lines[1] == "bestmove 9-13";
        EXPECT_TRUE(common || lines[1] == "bestmove 10-14") << lines[1];
        EXPECT_EQ(lines[0], common ? "info 9-13  book" : "info 10-14  book");
    }
    // Analysis, and a position the book holds no legal move of, are searched.
    for (const char* line : {"position startpos|go depth 6", "position startpos|go nodes 5000",
                             "position startpos moves 11-15|go movetime 50"}) {
        SCOPED_TRACE(line);
        const std::string text = line;
        // The bar separates the position command from the go command, and each is sent as a line
        // of its own.
        engine.Send(text.substr(0, text.find('|')));
        engine.Send(text.substr(text.find('|') + 1));
        const std::vector<std::string> lines = UntilBestMove(engine);
        ASSERT_GE(lines.size(), 2u);
        // The last line is bestmove, so the one before it is the final report. A report of a depth
        // there shows that the move came from a search.
        EXPECT_TRUE(StartsWith(lines[lines.size() - 2], "info depth ")) << lines[lines.size() - 2];
    }
    // Off: searched; on again: the book's.
    engine.Send("book off");
    // The bare command asks for the setting. Turning the book off prints nothing, so the first
    // line read must be this answer.
    engine.Send("book");
    EXPECT_EQ(engine.ReadLine().value_or(""), "book off");
    engine.Send("position startpos");
    engine.Send("go movetime 50");
    std::vector<std::string> lines = UntilBestMove(engine);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(StartsWith(lines[lines.size() - 2], "info depth ")) << lines[lines.size() - 2];
    engine.Send("book on");
    engine.Send("book");
    EXPECT_EQ(engine.ReadLine().value_or(""), "book on");
    // No position is sent again: the start set before the last search still stands, and now the
    // same go is answered from the book.
    engine.Send("go movetime 50");
    lines = UntilBestMove(engine);
    EXPECT_EQ(lines.size(), 2u);
}

// The book file is valid and readable here, so a searched move shows that this engine accepts the
// option without using it.
TEST_F(BookProtocol, TheClassicEngineHasNoBook) {
    EngineProcess engine({"--engine", "classic", "--book", path});
    engine.Send("go movetime 100");
    const std::vector<std::string> lines = UntilBestMove(engine);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(StartsWith(lines[lines.size() - 2], "info ")) << lines[lines.size() - 2];
    EXPECT_EQ(lines[lines.size() - 2].find("book"), std::string::npos);
}

// The rows run in order on one engine. The setting begins as on even though no book was read,
// stays so through the three errors, and is off only after the row that turns it off.
TEST_F(BookProtocol, BookCommandsAndTheirErrors) {
    EngineProcess engine({"--book", "off"});
    const struct {
        const char* command;
        const char* answer;
    } cases[] = {
        {"book", "book on"},
        {"book on", "error book on: no book was read, every move is searched"},
        {"book sometimes", "error book needs on or off"},
        {"book on off", "error book needs on or off"},
        {"book off", nullptr},
        {"book", "book off"},
    };
    for (const auto& c : cases) {
        engine.Send(c.command);
        // The readyok reply closes the output of each command. For a silent command it must be the
        // very next line, and an extra line after an expected answer would be caught in its place.
        engine.Send("isready");
        if (c.answer != nullptr) {
            EXPECT_EQ(engine.ReadLine().value_or(""), c.answer) << c.command;
        }
        EXPECT_EQ(engine.ReadLine().value_or(""), "readyok") << c.command;
    }
    // No book read: searched.
    engine.Send("book on");
    (void)engine.ReadLine();
    // The reply to book on has been read off already, so what follows is the output of the search
    // alone.
    engine.Send("go movetime 50");
    const std::vector<std::string> lines = UntilBestMove(engine);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(StartsWith(lines[lines.size() - 2], "info depth ")) << lines[lines.size() - 2];
}

// Status 1 means the named book could not be used, status 2 that the arguments themselves make no
// sense.
TEST_F(BookProtocol, ABookNamedThatCannotBeReadEndsTheProgram) {
    const std::string damaged = path + ".damaged";
    std::ofstream(damaged, std::ios::binary) << "QRLBOOK";
    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{"--book", path + ".missing"}, 1, path + ".missing: cannot open the book"},
        {{"--book", damaged}, 1, damaged + ": not a book file"},
        {{"--book"}, 2, "--book needs a file or off"},
        {{"--book", path, "pdn", "x.qrl"}, 2, "--book goes with the protocol only"},
    };
    for (const auto& c : cases) {
        std::string command = QUORL_ENGINE_PATH;
        for (const std::string& a : c.args) command += " " + a;
        // With empty input a program that wrongly went on into the protocol would meet the end of
        // its commands rather than wait for more.
        command += " </dev/null 2>&1";
        const auto [output, status] = RunShell(command);
        ASSERT_NE(status, -1) << command;
        EXPECT_EQ(WEXITSTATUS(status), c.status) << command << ": " << output;
        EXPECT_NE(output.find(c.message), std::string::npos) << command << ": " << output;
    }
    std::remove(damaged.c_str());
}

// The build tree keeps the shipped book in ../share/quorl from the program, as the package
// does: found without --book, and it holds the start.
TEST(ShippedBookInTheProtocol, IsFoundWhereTheProgramLooks) {
    // No --book argument is given, so the engine has to find the book by itself.
    EngineProcess engine;
    engine.Send("position startpos");
    engine.Send("go movetime 5000");
    const std::optional<std::string> info = engine.ReadLine();
    ASSERT_TRUE(info.has_value());
    // The move is left unchecked, since it depends on what the shipped book holds. The two spaces
    // and the word are the tail of the info line a book move prints.
    EXPECT_NE(info->find("  book"), std::string::npos) << *info;
    EXPECT_TRUE(StartsWith(engine.ReadLine().value_or(""), "bestmove "));
}

}  // namespace
