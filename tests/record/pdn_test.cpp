/*
 * Checks how games are turned into PDN text and back, first one game at a time through strings,
 * then in collections of many games, and last through the export, import and list commands on real
 * files. The helpers at the top feed the single-game tests: Play builds a game from the move
 * generator, Export and Import run it through the writer and the reader, and Texts or Moves gives
 * the result to compare. PDN text numbers squares 1 to 32, while boards and move arrays use
 * internal indices from 10 to 44 that run the other way, so 4 is 41, 11 is 33 and 32 is 10. The
 * file tests share a fixture that gives each test its own directory.
 */
#include "record/pdn.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/move.h"
#include "core/movegen.h"
#include "core/notation.h"
#include "platform/headless.h"
#include "record/game.h"
#include "record/gamefile.h"
#include "tests/support/boards.h"
#include "tests/support/games.h"

namespace {

// The moves as the short text "11-15" / "4x18".
std::vector<std::string> Texts(const Game& game) {
    // The walk starts after head, which carries no move itself, so a game without moves gives an
    // empty list. The short text keeps just the two ends of a capture, which makes it unfit for
    // telling apart two captures with the same ends; tests that need the full path compare Moves
    // instead.
    std::vector<std::string> texts;
    // One buffer serves every move, which works because the vector stores a string of its own for
    // each before the next call writes over the buffer.
    char buffer[32];
    for (const GameNode* n = game.head->next; n != nullptr; n = n->next)
        texts.push_back(FormatMove(n->move, buffer));
    return texts;
}

// Passes no tags to WritePdn, so the output carries the placeholder values that HEADER spells out.
// Tests that care about tags call WritePdn directly with a third argument.
std::string Export(const Game& game) {
    std::ostringstream out;
    WritePdn(game, out);
    return out.str();
}

// Gives the reader's own result: true with the game filled in, or false with the reason in error.
// The failure tests rely on game being left as it was in the second case.
bool Import(const std::string& text, Game& game, std::string& error) {
    std::istringstream in(text);
    return ReadPdn(in, game, error);
}

// A game from the given position, always taking the generator's (i * step)-th
// move.
void Play(Game& game, int* board, TPlayer side, int plies, int step) {
    // The game has to take the starting position before the loop, because MakeMove changes the
    // caller's board in place. When Play returns, board holds the final position and just
    // game.initialBoard still tells how it began.
    game.InitGame(board, side);
    TMoveList list;
    for (int i = 0; i < plies; i++) {
        TMoveGenerator.MakeMoveList(board, side, &list);
        // The side to move has no move, so the game is over and may hold fewer plies than asked
        // for. The check also keeps the modulo below from dividing by zero.
        if (list.NumMoves == 0) break;
        // With step 3, the fifth ply (i = 4) and five legal moves, the index is 12 % 5 = 2.
        // Different steps thus give different but repeatable games. The pointer leads into list,
        // so the move must be recorded and made before the next MakeMoveList refills it.
        int* move = list.Moves[(i * step) % list.NumMoves];
        game.AddMove(move);
        TMoveGenerator.MakeMove(move, board);
        side = Other(side);
    }
}

// The tags written for a game that has none of its own. It stops before the blank line that ends
// the tag section, because a FEN tag, when there is one, follows GameType directly; each test adds
// the rest itself.
const char HEADER[] =
    "[Event \"?\"]\n[Site \"?\"]\n[Date "
    "\"????.??.??\"]\n[Round \"?\"]\n[White \"?\"]\n"
    "[Black \"?\"]\n[Result \"*\"]\n[GameType \"21\"]\n";

TEST(PdnExport, WritesTagsNumberedMovesAndTheResult) {
    Game game;
    int b[BOARD_SIZE];
    TMoveGenerator.InitBoard(b);
    game.InitGame(b, BLACK);
    // Without moves the text after the blank line is the result marker alone, with no move number
    // before it.
    EXPECT_EQ(Export(game), std::string(HEADER) + "\n*\n");

    // Moves are internal squares ended by 0: {32, 28, 0} is 12-16, {19, 23, 0} is 24-20 and {33,
    // 29, 0} is 11-15. The number is written before Black's move only, and White's reply shares
    // it.
    int moves[][4] = {{32, 28, 0}, {19, 23, 0}, {33, 29, 0}};
    for (auto& m : moves) game.AddMove(m);
    EXPECT_EQ(Export(game), std::string(HEADER) + "\n1. 12-16 24-20 2. 11-15 *\n");
}

TEST(PdnExport, WritesAFenTagAndEveryLandingSquare) {
    // A black man on 4 takes the men on 8 and 15.
    TestBoard board({{41, BMAN}, {37, WMAN}, {29, WMAN}, {10, WKING}});
    Game game;
    game.InitGame(board.data(), BLACK);
    // A capture lists the jumped squares as well as the landings: from 41 over 37 to 33, then over
    // 29 to 25. The text leaves the jumped ones out and numbers the others, which gives 4x11x18.
    int capture[] = {41, 37, 33, 29, 25, 0};
    game.AddMove(capture);
    int step[] = {10, 14, 0};
    game.AddMove(step);
    EXPECT_EQ(Export(game),
              std::string(HEADER) + "[FEN \"B:W8,15,K32:B4\"]\n\n1. 4x11x18 32-28 *\n");

    // White to move first: the first number stands before White's move.
    game.InitGame(board.data(), WHITE);
    // White's opening move 32-27 takes number 1 with three dots, and Black's answer then opens
    // number 2, as if Black's half of the first number had been skipped.
    int white[] = {10, 15, 0};
    game.AddMove(white);
    // The squares are written as they were recorded. The man on 15 could still be taken from 11,
    // and the reader, unlike the writer, checks that: it refuses 4x11 in such a position.
    int black[] = {41, 37, 33, 0};
    game.AddMove(black);
    EXPECT_EQ(Export(game),
              std::string(HEADER) + "[FEN \"W:W8,15,K32:B4\"]\n\n1... 32-27 2. 4x11 *\n");
}

// The FEN tag is left out only when both the pieces and the side to move are those of the normal
// start. Here the pieces match but White begins, and without the tag a reader would give the first
// move to Black.
TEST(PdnExport, StartingPositionWithWhiteToMoveHasAFen) {
    int b[BOARD_SIZE];
    TMoveGenerator.InitBoard(b);
    Game game;
    game.InitGame(b, WHITE);
    EXPECT_NE(Export(game).find("[FEN \"W:W21,22,23,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,"
                                "9,10,11,12\"]"),
              std::string::npos);
}

TEST(PdnExport, KeepsLinesShort) {
    int b[BOARD_SIZE];
    TMoveGenerator.InitBoard(b);
    Game game;
    // A game of up to 120 plies makes the move text far longer than one line, so the writer has to
    // break it. The limit of 79 does not count the line end, which getline removes.
    Play(game, b, BLACK, 120, 3);
    std::istringstream lines(Export(game));
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
}

TEST(PdnRoundTrip, ExportThenImportGivesTheSameGame) {
    struct Case {
        const char* name;
        TestBoard board;
        // When set, InitBoard fills the board and the empty one in the row is not used.
        bool start;
        TPlayer side;
        int plies;
        int step;
    };
    // The rows cover long games with many captures, a game with no moves, the normal start with
    // the wrong side to move (which needs a FEN tag), and set-up positions. In the row of kings'
    // captures the white king stands among four men it can take in a circle, so it ends where it
    // began and only the landing squares in between show which way it went.
    const Case cases[] = {
        {"a long game", TestBoard(), true, BLACK, 150, 7},
        {"another long game", TestBoard(), true, BLACK, 150, 3},
        {"no moves", TestBoard(), true, BLACK, 0, 1},
        {"start, White to move", TestBoard(), true, WHITE, 30, 5},
        {"kings' captures that come back",
         TestBoard({{24, WKING}, {20, BMAN}, {21, BMAN}, {29, BMAN}, {30, BMAN}, {44, BKING}}),
         false, WHITE, 6, 1},
        {"a set-up ending", TestBoard({{23, WKING}, {28, BMAN}, {37, WMAN}, {13, BKING}}), false,
         BLACK, 40, 2},
    };
    for (const Case& c : cases) {
        // A copy is needed, since Play moves the pieces on the board it gets and the table is
        // const.
        TestBoard board = c.board;
        if (c.start) TMoveGenerator.InitBoard(board.data());
        Game source;
        Play(source, board.data(), c.side, c.plies, c.step);
        const std::string text = Export(source);

        Game target;
        std::string error;
        ASSERT_TRUE(Import(text, target, error)) << c.name << ": " << error << "\n" << text;
        EXPECT_EQ(Board(target.initialBoard), Board(source.initialBoard)) << c.name;
        EXPECT_EQ(target.initialSide, source.initialSide) << c.name;
        // Moves compares every square, jumped ones included. The short text would accept a capture
        // read back along another path between the same ends.
        EXPECT_EQ(Moves(target), Moves(source)) << c.name;
        // After an import the game stands at its last move, not at its start.
        EXPECT_EQ(target.position, target.moveCount) << c.name;
    }
}

TEST(PdnImport, ReadsTheFirstGameInItsUsualForms) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> moves;
    };
    // Expected moves are in the short form, so 4x11x18 is listed as 4x18 and a king's round trip
    // as 19x19. A result ends the game, which is why 23-19 after 1/2-1/2 is not read. Inside a
    // variation a line comment hides brackets up to its line end: in "(9-13 (10-14 ; ) ( {" none
    // of the last three signs counts, so two closing brackets are still due on the next line.
    const Case cases[] = {
        {"bare moves", "1. 11-15 23-19 2. 8-11 22-17", {"11-15", "23-19", "8-11", "22-17"}},
        {"tags, comments and a result",
         "[Event \"Club \\\"open\\\" \\\\ 1\"]\n[GameType \"21\"]\n{opening}\n1. "
         "11-15 {a "
         "comment\n over two lines} 23-19 1-0\n",
         {"11-15", "23-19"}},
        {"numbers stuck to moves", "1.11-15 23-19 2.8-11", {"11-15", "23-19", "8-11"}},
        {"number with the dots of the second player", "1. 11-15 1... 23-19", {"11-15", "23-19"}},
        {"annotations and glyphs", "1. 11-15! 23-19?! $1 2. 8-11", {"11-15", "23-19", "8-11"}},
        {"variations and a line comment",
         "1. 11-15 (1. 9-13 {x} (1. 10-14)) 23-19 ; rest of line 8-11\n2. 8-11",
         {"11-15", "23-19", "8-11"}},
        {"no result at the end", "1. 11-15", {"11-15"}},
        {"only the first game",
         "[Event \"a\"]\n1. 11-15 *\n\n[Event \"b\"]\n1. 12-16 *\n",
         {"11-15"}},
        {"next game without a result", "1. 11-15\n[Event \"b\"]\n1. 9-13 *", {"11-15"}},
        {"carriage returns and a byte order mark",
         "\xEF\xBB\xBF[Event \"a\"]\r\n\r\n1. 12-16 *\r\n",
         {"12-16"}},
        {"tags only", "[Event \"a\"]\n[Result \"*\"]\n*", {}},
        {"short and full captures", "[FEN \"B:W8,15:B4\"]\n1. 4x18 *", {"4x18"}},
        {"full notation", "[FEN \"B:W8,15:B4\"]\n1. 4x11x18 *", {"4x18"}},
        {"a capture by a king coming back",
         "[FEN \"W:WK19:B14,15,22,23\"] 1... 19x10x17x26x19 *",
         {"19x19"}},
        {"ranges in the position",
         "[FEN \"W:W21-32:B1-12\"] 1... 22-18 2. 11-15",
         {"22-18", "11-15"}},
        {"draw result", "1. 11-15 1/2-1/2 23-19", {"11-15"}},
        {"a line comment inside a variation ends at the line's end",
         "1. 11-15 (9-13 ; a note )\n) 23-19 *",
         {"11-15", "23-19"}},
        {"a line comment inside a nested variation",
         "1. 11-15 (9-13 (10-14 ; ) ( {\n) ) 23-19 *",
         {"11-15", "23-19"}},
        {"a set-up position with more than 12 pieces a side",
         "[FEN \"W:W5-24:BK1,K2,K3\"]\n1... 8-4 *",
         {"8-4"}},
        {"a board nearly full of kings", "[FEN \"B:WK1-14:BK19-32\"]\n1. 19-15 *", {"19-15"}},
    };
    for (const Case& c : cases) {
        Game game;
        std::string error;
        EXPECT_TRUE(Import(c.text, game, error)) << c.name << ": " << error;
        EXPECT_EQ(Texts(game), c.moves) << c.name;
        EXPECT_EQ(game.position, game.moveCount) << c.name;
    }
}

// Every failure is reported with the number and side of the move the reader was about to take.
// After "1. 11-15" that is move 1 (White), after one more move it is move 2 (Black), and trouble
// in the tags comes out as move 1 (Black) while no position has been read.
TEST(PdnImport, ReportsTheMoveThatFailsAndKeepsTheRecord) {
    struct Case {
        const char* name;
        std::string text;
        // Just the start of the message is given, so a row may leave out details that follow, as
        // the one for the bad position does.
        std::string error;
    };
    // A malformed move cannot be a move in any position, such as 33-29 or a lone number; an
    // illegal one is well formed but matches no legal move here; an ambiguous one matches several.
    // A symbol of 70 characters is cut to 64 and dots. Some strings are split in the source, as
    // "\x07" and "1:B2", because a hex escape takes in every hex digit after it and would swallow
    // the 1.
    const Case cases[] = {
        // illegal
        {"no such step", "1. 12-17", "move 1 (Black) 12-17: illegal move"},
        {"the other side's man", "1. 22-18", "move 1 (Black) 22-18: illegal move"},
        {"a later illegal move", "1. 11-15 23-19 2. 15-22", "move 2 (Black) 15-22: illegal move"},
        {"White's illegal move", "1. 11-15 23-17", "move 1 (White) 23-17: illegal move"},
        {"a step while a capture is due", "[FEN \"B:W18:B14\"] 1. 14-17",
         "move 1 (Black) 14-17: illegal move"},
        {"a step written as a capture", "1. 11x15", "move 1 (Black) 11x15: illegal move"},
        {"a wrong landing square", "[FEN \"B:W8,15:B4\"] 1. 4x11x19",
         "move 1 (Black) 4x11x19: illegal move"},
        {"a capture cut short", "[FEN \"B:W8,15:B4\"] 1. 4x11",
         "move 1 (Black) 4x11: illegal move"},
        {"a move after the game is over", "[FEN \"B:W18:B14\"] 1. 14x23 23-26",
         "move 1 (White) 23-26: illegal move"},
        // ambiguous
        {"two captures with the same ends", "[FEN \"W:WK19:B14,15,22,23\"] 1... 19x19",
         "move 1 (White) 19x19: ambiguous move, 2 legal moves match"},
        // malformed
        {"a trailing separator", "1. 11-15 23-19 2. 8-", "move 2 (Black): malformed move '8-'"},
        {"three squares with a dash", "1. 11-15-19", "move 1 (Black): malformed move '11-15-19'"},
        {"mixed separators", "1. 11-15x19", "move 1 (Black): malformed move '11-15x19'"},
        {"a square off the board", "1. 11-15 33-29", "move 1 (White): malformed move '33-29'"},
        {"square 0", "1. 0-4", "move 1 (Black): malformed move '0-4'"},
        {"a word", "1. e2-e4", "move 1 (Black): malformed move 'e2-e4'"},
        {"a lone number", "1. 11-15 23", "move 1 (White): malformed move '23'"},
        {"a very long symbol", "1. 11-15 " + std::string(70, '1'),
         "move 1 (White): malformed move '" + std::string(64, '1') + "...'"},
        {"an unterminated comment", "1. 11-15 {never closed",
         "move 1 (White): unterminated comment"},
        {"an unterminated variation", "1. 11-15 (23-19", "move 1 (White): unterminated variation"},
        {"a stray brace", "1. 11-15 } 23-19", "move 1 (White): unexpected '}'"},
        {"an unterminated tag", "[Event \"never\n1. 11-15",
         "move 1 (Black): unterminated tag Event"},
        {"a tag without a value", "[Event]", "move 1 (Black): malformed tag Event"},
        {"a tag without a name", "[\"x\"]", "move 1 (Black): malformed tag"},
        {"a tag not closed", "[Event \"x\" 1. 11-15", "move 1 (Black): malformed tag Event"},
        {"a tag value over 4096 bytes", "[Site \"" + std::string(4097, 'x') + "\"]\n1. 11-15 *",
         "move 1 (Black): tag Site longer than 4096 bytes"},
        {"an escaped tag value over 4096 bytes",
         "[Site \"" + std::string(4096, 'x') + "\\\n\"]\n1. 11-15 *",
         "move 1 (Black): tag Site longer than 4096 bytes"},
        {"a tag name over 63 characters", "[" + std::string(64, 'N') + " \"x\"]",
         "move 1 (Black): tag name longer than 63 characters"},
        {"another game type", "[GameType \"20\"] 1. 32-28",
         "move 1 (Black): not a checkers game (GameType \"20\")"},
        {"a bad position", "[FEN \"X:W1:B2\"]", "move 1 (Black): bad FEN tag: "},
        {"a man on its crowning row in a set-up", "[FEN \"B:W1:B2\"]",
         "move 1 (Black): bad FEN tag: white man on its crowning square 1"},
        // control bytes are shown escaped
        {"escape bytes in the game type", "[GameType \"2\x1b[2J\x07\"]",
         "move 1 (Black): not a checkers game (GameType \"2\\x1b[2J\\x07\")"},
        {"a bell in the position",
         "[FEN \"B:W\x07"
         "1:B2\"]",
         "move 1 (Black): bad FEN tag: bad square '\\x071' in White's list"},
        {"a delete byte in a move", "1. 11-15\x7f", "move 1 (Black): malformed move '11-15\\x7f'"},
        {"high bytes in a move",
         "1. 11-15 2\xc3\xa9"
         "3-19",
         "move 1 (White): malformed move '2\\xc3\\xa93-19'"},
        {"an empty file", "", "move 1 (Black): no game in the file"},
        {"only blanks", " \n\t\r\n", "move 1 (Black): no game in the file"},
        {"not text", "\xEF\x01\x02", "move 1 (Black): not a text file"},
    };
    for (const Case& c : cases) {
        // A record unlike anything in the table: a white man, a black king and one move played,
        // 19-16. The checks at the end of the loop can then tell a record left alone from one that
        // was cleared or half replaced.
        TestBoard previous({{24, WMAN}, {40, BKING}});
        Game game;
        game.InitGame(previous.data(), WHITE);
        int move[] = {24, 28, 0};
        game.AddMove(move);

        std::string error;
        EXPECT_FALSE(Import(c.text, game, error)) << c.name;
        // Cuts the message to the length of the expected text, so this compares a prefix.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.name;
        // Both bounds are needed whichever way char is signed: a high byte is negative and fails
        // the first where char is signed, and is above 0x7f and fails the second where it is not.
        for (const char ch : error)
            EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << c.name << ": a raw byte in " << error;
        EXPECT_EQ(Board(game.initialBoard), previous.snapshot()) << c.name;
        EXPECT_EQ(game.initialSide, WHITE) << c.name;
        EXPECT_EQ(Moves(game), (std::vector<std::vector<int>>{{24, 28}})) << c.name;
    }
}

// Whatever the set-up mode can put on the board (any number of pieces, never a man on its
// crowning row), with either side to move: game file -> PDN -> game file gives the same bytes.
TEST(PdnRoundTrip, EverySetUpPositionComesBackByteForByte) {
    // A fixed seed keeps the positions the same from run to run, so the round number in a failure
    // message is enough to find the case again.
    std::mt19937 random(12);
    for (int round = 0; round < 300; round++) {
        int board[BOARD_SIZE];
        ClearBoard(board);
        // Drawn once per round, so that boards range from empty to full. At 0 no square passes the
        // test in the loop, and at 100 each one does, since random() % 100 is at most 99.
        const int fill = int(random() % 101);  // percent of squares holding a piece
        for (int s = 10; s <= 44; s++) {
            // The indices from 10 to 44 have gaps that are not squares of the board, and nothing
            // may be put there.
            if (!IsPlayableSquare(s)) continue;
            if (int(random() % 100) >= fill) continue;
            const int piece = int(random() % 4);
            // A man on its crowning row is dropped instead of drawn again, so such a square stays
            // empty. The reader refuses that position, as the failure cases above show for a white
            // man on 1.
            if (!OnCrowningRow(piece, s)) board[s] = piece;
        }
        Game source;
        // Between 0 and 29 plies with a step from 1 to 7. Play stops early where a side has no
        // move, which is common on empty or crowded boards, so rounds with no moves at all are
        // covered too.
        Play(source, board, random() % 2 ? WHITE : BLACK, int(random() % 30),
             int(random() % 7) + 1);
        std::ostringstream file(std::ios::binary);
        file << source;

        std::istringstream fileIn(file.str(), std::ios::binary);
        Game read;
        std::string error;
        // The exported game is the one read from the file, not the one played, so the whole chain
        // from file to PDN to file is under test. Both readers must succeed before their games are
        // used, hence ASSERT.
        ASSERT_TRUE(ReadGameFile(fileIn, read, error)) << round << ": " << error;
        const std::string text = Export(read);
        Game imported;
        ASSERT_TRUE(Import(text, imported, error)) << round << ": " << error << "\n" << text;
        std::ostringstream back(std::ios::binary);
        back << imported;
        // Comparing the bytes covers whatever the game file stores, without naming its fields one
        // by one.
        ASSERT_EQ(back.str(), file.str()) << round << "\n" << text;
    }
}

// The two commands on real files.
class PdnFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process number and the test's name together keep tests that run at the same time, in
        // one build tree or several, out of each other's files.
        dir = std::filesystem::temp_directory_path() /
              ("pdn_test_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was broken off never reached TearDown, and process numbers come round again,
        // so files may be left under this name.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // Tests below check that ShownBoxes() stays empty, so the headless platform has to start
        // each of them afresh.
        headless::Reset();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string Path(const char* name) const { return (dir / name).string(); }
    void WriteFile(const char* name, const std::string& bytes) const {
        // The stream is a temporary that closes at the end of the statement, so the bytes are in
        // the file before a command opens it. Binary mode keeps line ends as given.
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    // A file that cannot be opened reads as an empty string, so a comparison with known content
    // also fails when the file is missing.
    std::string ReadFile(const char* name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path dir;
};

// The export command writes to the stream it is given, while the import command writes a file by
// name. Both return 0 and leave err empty on success, and neither may raise a message box, since
// they run without a window.
TEST_F(PdnFiles, GameFileToPdnAndBackIsTheSameFile) {
    int b[BOARD_SIZE];
    TMoveGenerator.InitBoard(b);
    Game game;
    Play(game, b, BLACK, 100, 5);
    std::ostringstream bytes(std::ios::binary);
    bytes << game;
    WriteFile("game.qrl", bytes.str());

    std::ostringstream out, err;
    ASSERT_EQ(PdnExport(Path("game.qrl").c_str(), out, err), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    WriteFile("game.pdn", out.str());
    ASSERT_EQ(PdnImport(Path("game.pdn").c_str(), Path("back.qrl").c_str(), err), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(ReadFile("back.qrl"), bytes.str());
    EXPECT_TRUE(headless::ShownBoxes().empty());
}

TEST_F(PdnFiles, ExportReportsMissingAndDamagedFiles) {
    std::ostringstream out, err;
    EXPECT_EQ(PdnExport(Path("none.qrl").c_str(), out, err), 1);
    EXPECT_NE(err.str().find("none.qrl: cannot open the file"), std::string::npos) << err.str();

    Game game;
    std::ostringstream bytes(std::ios::binary);
    bytes << game;
    std::string damaged = bytes.str();
    // The first byte of a game file is its version; 2 is one the reader does not know, which the
    // message names in brackets.
    damaged[0] = 2;
    WriteFile("bad.qrl", damaged);
    // Clears the report about the missing file, so that the search below can only find the second
    // message.
    err.str("");
    EXPECT_EQ(PdnExport(Path("bad.qrl").c_str(), out, err), 1);
    EXPECT_NE(err.str().find("bad.qrl: not a checkers game file, or a damaged "
                             "one (unknown version)"),
              std::string::npos)
        << err.str();
    // Checked after both failures: neither put part of a game into the output.
    EXPECT_EQ(out.str(), "");
    EXPECT_TRUE(headless::ShownBoxes().empty());
}

TEST_F(PdnFiles, ImportWritesNothingOnAnError) {
    WriteFile("bad.pdn", "1. 11-15 23-19 2. 15-22 *\n");
    std::ostringstream err;
    EXPECT_EQ(PdnImport(Path("bad.pdn").c_str(), Path("out.qrl").c_str(), err), 1);
    EXPECT_NE(err.str().find("move 2 (Black) 15-22: illegal move"), std::string::npos) << err.str();
    // The text holds two good moves before the bad one, so this also shows that a file is not
    // begun with the part that could be read.
    EXPECT_FALSE(std::filesystem::exists(Path("out.qrl")));

    // An existing file is left as it was.
    WriteFile("out.qrl", "keep");
    EXPECT_EQ(PdnImport(Path("bad.pdn").c_str(), Path("out.qrl").c_str(), err), 1);
    EXPECT_EQ(ReadFile("out.qrl"), "keep");

    err.str("");
    EXPECT_EQ(PdnImport(Path("none.pdn").c_str(), Path("out.qrl").c_str(), err), 1);
    EXPECT_NE(err.str().find("none.pdn: cannot open the file"), std::string::npos) << err.str();

    WriteFile("good.pdn", "1. 11-15 *\n");
    err.str("");
    // The target's directory does not exist. The message speaks of a file beside the target
    // because the import first writes there and not into the target itself, which is how an
    // existing file survives a failure.
    EXPECT_EQ(PdnImport(Path("good.pdn").c_str(), Path("no/such/dir/out.qrl").c_str(), err), 1);
    EXPECT_NE(err.str().find("out.qrl: cannot create a file beside it"), std::string::npos)
        << err.str();

    // An unrelated file beside the target is not ours: it stays as it was.
    WriteFile("out.qrl.part", "not ours");
    // Now the import succeeds and replaces "keep", while a neighbour with a likely name for a
    // temporary file must be neither used nor removed.
    EXPECT_EQ(PdnImport(Path("good.pdn").c_str(), Path("out.qrl").c_str(), err), 0);
    EXPECT_NE(ReadFile("out.qrl"), "keep");
    EXPECT_EQ(ReadFile("out.qrl.part"), "not ours");
}

TEST_F(PdnFiles, ImportedFileReadsBackInTheRecord) {
    // The king may go round this circle of four men in either direction, and 19x19 alone would be
    // ambiguous. Naming the landings 26, 17 and 10 settles which way.
    WriteFile("game.pdn", "[FEN \"W:WK19:B14,15,22,23\"]\n1... 19x26x17x10x19 *\n");
    std::ostringstream err;
    ASSERT_EQ(PdnImport(Path("game.pdn").c_str(), Path("game.qrl").c_str(), err), 0) << err.str();
    std::ifstream in(Path("game.qrl"), std::ios::binary);
    Game game;
    in >> game;
    EXPECT_TRUE(headless::ShownBoxes().empty());
    EXPECT_EQ(game.initialSide, WHITE);
    // Landings and jumped squares alternate: 24 over 20 to 16, over 21 to 26, over 30 to 34, over
    // 29 back to 24. In PDN numbers the landings are 26, 17, 10 and 19.
    EXPECT_EQ(Moves(game), (std::vector<std::vector<int>>{{24, 20, 16, 21, 26, 30, 34, 29, 24}}));
    int b[BOARD_SIZE];
    TPlayer side;
    // Asks for the position after the first move. The king must be back on its own square and the
    // four men gone, which goes wrong easily if the start square is cleared after the landing
    // square is set.
    game.GoTo(1, b, &side);
    EXPECT_EQ(Board(b), TestBoard({{24, WKING}}).snapshot());
}

// The moves of a game as read, as the short text.
std::vector<std::string> Texts(const TPdnGame& game) {
    // Goes through Store, so it also checks that a game read can be put in a record. For a game
    // that failed, the cases expect an empty list.
    Game record;
    game.Store(record);
    return Texts(record);
}

TEST(PdnCollection, ReadsEveryGameAndReportsEachOneThatFails) {
    struct Expect {
        std::string error;  // start of the reason; empty for a game read
        std::vector<std::string> moves;
        std::string event;  // the Event tag; empty for none
    };
    struct Case {
        const char* name;
        std::string text;
        std::vector<Expect> games;
    };
    // A game ends at its result, at a tag that comes after moves, or at a tag name it already has,
    // so two Event tags in a row make two games. After an error the reader skips to the next
    // game's tags: in "2. 15-22 24-20 *" the rest belongs to the broken game and does not count as
    // another. An unclosed comment likewise costs its own game only. A file of blanks holds no
    // games, and that is no error here.
    const Case cases[] = {
        {"one game", "[Event \"a\"]\n\n1. 11-15 23-19 *\n", {{"", {"11-15", "23-19"}, "a"}}},
        {"several games",
         "[Event \"a\"]\n[Black \"x\"]\n\n1. 11-15 1-0\n\n[Event \"b\"]\n\n1. 12-16 0-1\n\n"
         "[Event \"c\"]\n1. 9-13 22-18 *",
         {{"", {"11-15"}, "a"}, {"", {"12-16"}, "b"}, {"", {"9-13", "22-18"}, "c"}}},
        {"games without tags, each ended by its result",
         "1. 11-15 *\n1. 12-16 23-19 1/2-1/2\n1. 9-13 *\n",
         {{"", {"11-15"}, ""}, {"", {"12-16", "23-19"}, ""}, {"", {"9-13"}, ""}}},
        {"games without results, each started by its tags",
         "[Event \"a\"]\n1. 11-15\n[Event \"b\"]\n1. 12-16\n",
         {{"", {"11-15"}, "a"}, {"", {"12-16"}, "b"}}},
        {"a broken move among good games",
         "[Event \"a\"]\n1. 11-15 *\n\n[Event \"b\"]\n1. 11-15 23-19\n2. 15-22 24-20 *\n\n"
         "[Event \"c\"]\n1. 10-14 *\n",
         {{"", {"11-15"}, "a"},
          {"move 2 (Black) 15-22: illegal move", {}, ""},
          {"", {"10-14"}, "c"}}},
        {"a broken tag among good games",
         "[Event \"a\"]\n1. 11-15 *\n\n[Event \"b\"]\n[Date 1999]\n[Round \"2\"]\n1. 12-16 *\n\n"
         "[Event \"c\"]\n1. 10-14 *\n",
         {{"", {"11-15"}, "a"},
          {"move 1 (Black): malformed tag Date", {}, ""},
          {"", {"10-14"}, "c"}}},
        {"a first move that fails swallows no other game",
         "[Event \"a\"]\r\n1. 15-22 *\r\n\r\n[Event \"b\"]\r\n1. 9-13 *\r\n",
         {{"move 1 (Black) 15-22: illegal move", {}, ""}, {"", {"9-13"}, "b"}}},
        {"a comment never closed swallows no other game",
         "[Event \"a\"]\n1. 11-15 {oops\n\n[Event \"b\"]\n1. 12-16 *\n",
         {{"move 1 (White): unterminated comment", {}, ""}, {"", {"12-16"}, "b"}}},
        {"another game type among checkers games",
         "[GameType \"20\"]\n1. 32-28 *\n[GameType \"21\"]\n1. 9-13 *\n",
         {{"move 1 (Black): not a checkers game", {}, ""}, {"", {"9-13"}, ""}}},
        {"a tag repeated after a blank inside its bracket",
         "[Event \"a\"]\n[ Event \"b\"]\n1. 11-15 *\n",
         {{"", {}, "a"}, {"", {"11-15"}, "b"}}},
        {"a game of tags only before another",
         "[Event \"a\"]\n\n[Event \"b\"]\n1. 11-15 *\n",
         {{"", {}, "a"}, {"", {"11-15"}, "b"}}},
        {"a byte order mark and line ends of two bytes",
         "\xEF\xBB\xBF[Event \"a\"]\r\n1. 11-15 *\r\n\r\n[Event \"b\"]\r\n1. 9-13 *\r\n",
         {{"", {"11-15"}, "a"}, {"", {"9-13"}, "b"}}},
        {"an empty file", "", {}},
        {"only blanks", " \n\r\n\t", {}},
    };
    for (const Case& c : cases) {
        const std::vector<TPdnGame> games = ReadPdnGames(c.text);
        // ASSERT, because the loop uses the same index for both lists.
        ASSERT_EQ(games.size(), c.games.size()) << c.name;
        for (size_t i = 0; i < games.size(); i++) {
            const TPdnGame& game = games[i];
            const Expect& e = c.games[i];
            // Numbers start at 1 and count the games that failed, so they match the order in the
            // file.
            EXPECT_EQ(game.number, int(i) + 1) << c.name;
            EXPECT_EQ(game.error.substr(0, e.error.size()), e.error)
                << c.name << ", game " << i + 1;
            // The prefix check above passes for any message when the expected text is empty, so a
            // game that should have been read needs this second check.
            EXPECT_EQ(game.error.empty(), e.error.empty()) << c.name << ", game " << i + 1;
            EXPECT_EQ(Texts(game), e.moves) << c.name << ", game " << i + 1;
            // Tag gives null for a tag the game does not have, which is treated here like an empty
            // name. A failed game is expected to show no Event, even where its text has one.
            const std::string* event = game.Tag("Event");
            EXPECT_EQ(event == nullptr ? "" : *event, e.event) << c.name << ", game " << i + 1;
            EXPECT_NE(game.text.find_first_not_of(" \r\n\t"), std::string::npos) << c.name;
        }
    }
}

// A game's text in its file is kept whole, so that a collection written back from the texts
// read is the file again, up to the blanks between games.
TEST(PdnCollection, TheGamesTextsMakeUpTheFile) {
    // The second game cannot be read, as 15-22 is illegal, but its text has to be kept like the
    // others.
    const std::string file =
        "[Event \"a\"]\n1. 11-15 {x} *\n\n[Event \"b\"]\n1. 11-15 23-19\n2. 15-22 *\n\n"
        "[Event \"c\"]\n1. 10-14 ; end\n*\n";
    std::string joined;
    for (const TPdnGame& game : ReadPdnGames(file)) joined += game.text;
    std::string squeezed;
    // Only line feeds are dropped, from both sides. They are the blanks that stand between these
    // games and are not part of any game's text.
    for (const char c : file)
        if (c != '\n') squeezed += c;
    std::string joinedSqueezed;
    for (const char c : joined)
        if (c != '\n') joinedSqueezed += c;
    EXPECT_EQ(joinedSqueezed, squeezed);
}

// Whatever blank text stands around the games, written back untouched the collection is its
// file again, byte for byte.
TEST(PdnCollection, WrittenBackUntouchedItIsTheFileByteForByte) {
    struct Case {
        const char* name;
        std::string text;
        size_t games;
    };
    // Blanks here mean more than spaces and line ends: form feeds and the byte 0x1a at the end
    // stand outside the games as well. The last row is one game that failed, and its bytes still
    // have to come back.
    const Case cases[] = {
        {"line feeds", "[Event \"a\"]\n\n1. 11-15 *\n\n[Event \"b\"]\n1. 9-13 *\n", 2},
        {"CR LF line ends, a byte order mark and a trailing blank line",
         "\xEF\xBB\xBF[Event \"a\"]\r\n\r\n1. 11-15 *\r\n\r\n\r\n[Event \"b\"]\r\n1. 9-13 "
         "*\r\n\r\n",
         2},
        {"blank lines before the first game", "\n\r\n  \n1. 11-15 *\n", 1},
        {"no line end at the end", "1. 11-15 *\n\n1. 9-13 *", 2},
        {"games ended by the next one's tags",
         "[Event \"a\"]\n1. 11-15  \n\n[Event \"b\"]\n1. 9-13\t\n", 2},
        {"a result right before the next game", "1. 11-15 *[Event \"b\"]\n1. 9-13 *\n", 2},
        {"a game that cannot be read among them",
         "[Event \"a\"]\r\n1. 11-15 *\r\n\r\n[Event \"b\"]\r\n1. 15-22 *\r\n\r\n"
         "[Event \"c\"]\r\n1. 9-13 *\r\n",
         3},
        {"tabs, form feeds and an end-of-file byte", "1. 11-15 *\n\f\t\n1. 9-13 *\n\x1a", 2},
        {"a line comment with blanks at its end", "1. 11-15 ; note \t\r\n*\r\n", 1},
        {"not a text file", "\xEF\x01 1. 11-15 *\n\n", 1},
    };
    for (const Case& c : cases) {
        const std::vector<TPdnGame> games = ReadPdnGames(c.text);
        ASSERT_EQ(games.size(), c.games) << c.name;
        std::ostringstream out;
        WritePdnCollection(games, out);
        EXPECT_EQ(out.str(), c.text) << c.name;
        // Each game's text is its own, from its first token to its last.
        for (const TPdnGame& game : games) {
            ASSERT_FALSE(game.text.empty()) << c.name;
            // The cast matters: the text that is not PDN starts with 0xEF, which would be negative
            // as a signed char and seem smaller than a space.
            EXPECT_GT((unsigned char)game.text.front(), ' ') << c.name;
            EXPECT_GT((unsigned char)game.text.back(), ' ') << c.name;
        }
        // The game given as it stood, with its line end, is the file too.
        std::ostringstream same;
        // The replacement ends in a line feed that the file may not have at that place. The result
        // is still the file itself, so the writer drops that line end and puts back the blanks
        // that stood after the old game.
        WritePdnCollection(games, same, 0, games[0].text + "\n");
        EXPECT_EQ(same.str(), c.text) << c.name;
    }
}

// A game written anew takes the place of the one read, as the writer wrote it; the rest stays
// as it stood.
TEST(PdnCollection, AGameChangedTakesItsPlaceAndTheRestStaysAsItStood) {
    // The file is cut right after the first game's last token, so that rest begins with the blanks
    // between the games.
    const std::string first = "\xEF\xBB\xBF[Event \"a\"]\r\n\r\n1. 11-15 *";
    const std::string rest = "\r\n\r\n[Event \"b\"]\r\n1. 9-13 {a\nb} *\r\n\r\n";
    const std::vector<TPdnGame> crlf = ReadPdnGames(first + rest);
    ASSERT_EQ(crlf.size(), 2u);
    std::ostringstream out;
    WritePdnCollection(crlf, out, 0, "[Event \"new\"]\n\n1. 11-15 23-19 *\n");
    // The byte order mark stays in front, and the new text keeps its own line feeds although the
    // file uses CR LF. Only its last line end gives way to the blanks in rest.
    EXPECT_EQ(out.str(), "\xEF\xBB\xBF[Event \"new\"]\n\n1. 11-15 23-19 *" + rest);
    std::ostringstream second;
    WritePdnGame(crlf[1], second);
    out.str("");
    WritePdnCollection(crlf, out, 1, second.str());
    const std::string written = out.str();
    // rfind with position 0 looks at the start of the string only, so this asks whether the text
    // before the second game is unchanged.
    ASSERT_EQ(written.rfind(first + "\r\n\r\n", 0), 0u) << written;
    EXPECT_NE(written.find("{a\nb} *\r\n\r\n"), std::string::npos) << written;
    // The five bytes are the result marker and two line ends of two bytes, the blank tail the file
    // had.
    EXPECT_EQ(written.substr(written.size() - 5), "*\r\n\r\n") << written;

    // In a file of line feeds, and at its end without one, as the file was.
    const std::vector<TPdnGame> lf = ReadPdnGames("1. 11-15 *\n\n1. 9-13 *");
    // The old file stops at its last token, so the line end of the new text must not appear.
    out.str("");
    WritePdnCollection(lf, out, 1, "1. 9-13 22-18 *\n");
    EXPECT_EQ(out.str(), "1. 11-15 *\n\n1. 9-13 22-18 *");
}

// What the reader takes from a tag value, every writer writes so that it reads back the same:
// the record's writer, the writer of a game read, and a collection with the game in its place.
TEST(PdnTags, EveryValueReadIsWrittenBackReadable) {
    struct Case {
        const char* name;
        std::string written;  // between the quotes
        std::string value;
    };
    // A backslash before CR LF reads as one line feed, so a value that really holds both bytes
    // needs a backslash before each. The limit of 4096 counts the value and not its written form:
    // 4095 letters and an escaped line feed take 4097 bytes in the file, yet the value is 4096
    // long and is accepted.
    const Case cases[] = {
        {"an escaped line feed", "a\\\nb", "a\nb"},
        {"an escaped line end of two bytes", "a\\\r\nb", "a\nb"},
        {"an escaped line feed at the end", "a\\\n", "a\n"},
        {"an escaped carriage return", "a\\\rb", "a\rb"},
        {"a bare carriage return", "a\rb", "a\rb"},
        {"a carriage return and line feed, both escaped", "a\\\r\\\nb", "a\r\nb"},
        {"quotes and backslashes", "\\\"x\\\" \\\\", "\"x\" \\"},
        {"an escaped letter", "\\q", "q"},
        {"a tag's brackets", "[x] [Event \\\"y\\\"]", "[x] [Event \"y\"]"},
        {"control and high bytes", "\x01\x1b\t\xc3\xa9", "\x01\x1b\t\xc3\xa9"},
        {"4096 bytes", std::string(4096, 'v'), std::string(4096, 'v')},
        {"4096 bytes, the last a line feed", std::string(4095, 'v') + "\\\n",
         std::string(4095, 'v') + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The value goes into Site, one of the tags written for every game, and into Termination,
        // which is written only when a game has it, so both ways of writing a tag are tried. The
        // second game shows that no quote or bracket in the value breaks the border between games.
        const std::string file = "[Event \"e\"]\n[Site \"" + c.written + "\"]\n[Termination \"" +
                                 c.written + "\"]\n\n1. 11-15 *\n\n[Event \"f\"]\n1. 9-13 *\n";
        const std::vector<TPdnGame> games = ReadPdnGames(file);
        ASSERT_EQ(games.size(), 2u);
        ASSERT_EQ(games[0].error, "");
        ASSERT_NE(games[0].Tag("Site"), nullptr);
        EXPECT_EQ(*games[0].Tag("Site"), c.value);

        Game record;
        games[0].Store(record);
        std::ostringstream byRecord, byGame, inPlace;
        WritePdn(record, byRecord, games[0].tags);
        WritePdnGame(games[0], byGame);
        WritePdnCollection(games, inPlace, 0, byRecord.str());
        // The first text puts three written games one after another, the second is the collection
        // with its first game replaced. Either way a value written badly would spoil the games
        // after it too.
        for (const std::string& written :
             {byRecord.str() + "\n" + byGame.str() + "\n" + byRecord.str(), inPlace.str()}) {
            const std::vector<TPdnGame> again = ReadPdnGames(written);
            // At least two games are needed for the loop below to run at all, so this keeps it
            // from passing with nothing checked.
            ASSERT_GE(again.size(), 2u) << written;
            // Leaves out the last game, because in the collection that is the one with Event "f",
            // which has no Site tag. The check after the loop covers it by its single move.
            for (size_t i = 0; i + 1 < again.size(); i++) {
                ASSERT_EQ(again[i].error, "") << written;
                ASSERT_NE(again[i].Tag("Site"), nullptr) << written;
                EXPECT_EQ(*again[i].Tag("Site"), c.value);
                EXPECT_EQ(*again[i].Tag("Termination"), c.value);
                EXPECT_EQ(again[i].moves, games[0].moves);
            }
            EXPECT_EQ(again.back().moves.size(), 1u) << written;
        }
    }
    // Quote, backslash, line feed and carriage return each get a backslash, and other characters
    // stay as they are.
    EXPECT_EQ(PdnTagText("a\"b\\c\nd\re"), "a\\\"b\\\\c\\\nd\\\re");
}

// A game of very many tags reads in time proportional to its size, and writes back whole; a
// tag name it already has starts the next game.
TEST(PdnTags, AGameOfTwoHundredThousandTagsReadsWritesAndReadsBack) {
    const int count = 200000;
    std::string file;
    // Names run from T0 to T199999 and no two are alike, since a repeated name would start a new
    // game. Each value is seven times the number, so a value that slips to a neighbouring tag
    // shows.
    for (int i = 0; i < count; i++)
        file += "[T" + std::to_string(i) + " \"" + std::to_string(i * 7) + "\"]\n";
    file += "\n1. 11-15 *\n[T0 \"again\"]\n1. 9-13 *\n";
    std::vector<TPdnGame> games = ReadPdnGames(file);
    ASSERT_EQ(games.size(), 2u);
    ASSERT_EQ(games[0].error, "");
    ASSERT_EQ(games[0].tags.size(), size_t(count));
    // The tags keep the order of the file, so the tag at index 123456 is T123456.
    EXPECT_EQ(games[0].tags[123456].name, "T123456");
    EXPECT_EQ(games[0].tags[123456].value, std::to_string(123456 * 7));
    EXPECT_EQ(*games[1].Tag("T0"), "again");

    std::ostringstream written;
    // The lambda is called on the spot and gives the first game as WritePdnGame writes it, which
    // then stands in for the original in the collection.
    WritePdnCollection(games, written, 0, [&] {
        std::ostringstream one;
        WritePdnGame(games[0], one);
        return one.str();
    }());
    const std::vector<TPdnGame> again = ReadPdnGames(written.str());
    ASSERT_EQ(again.size(), 2u);
    ASSERT_EQ(again[0].error, "");
    // The writer puts the usual seven tags and the game type first, then the others in order.
    std::vector<TPdnTag> others;
    // None of the tags the writer adds in front begins with T, so the first letter is enough to
    // pick out the ones from the file.
    for (const TPdnTag& tag : again[0].tags)
        if (tag.name[0] == 'T') others.push_back(tag);
    ASSERT_EQ(others.size(), size_t(count));
    // Index by index, as the order must survive the writing as well as the names and values.
    for (int i = 0; i < count; i++) {
        ASSERT_EQ(others[i].name, games[0].tags[i].name);
        ASSERT_EQ(others[i].value, games[0].tags[i].value);
    }
    EXPECT_EQ(again[0].moves, games[0].moves);
    EXPECT_EQ(*again[1].Tag("T0"), "again");
}

// A game given other moves than those read keeps its tags but those that told how the moves
// read ended.
TEST(PdnTags, TheTagsOfHowTheGameEndedAreLeftOutForOtherMoves) {
    // Result, Termination and PlyCount describe the moves that were read and would be untrue of
    // others. TerminationX is there to show that a whole name has to match, not just its
    // beginning.
    const std::vector<TPdnTag> read = {
        {"Event", "Club"},        {"Result", "1-0"},  {"Termination", "White has no move"},
        {"PlyCount", "57"},       {"Black", "Smith"}, {"Annotator", "me"},
        {"TerminationX", "kept"},
    };
    std::vector<std::string> kept;
    for (const TPdnTag& tag : TagsForOtherMoves(read)) kept.push_back(tag.name + "=" + tag.value);
    EXPECT_EQ(kept, (std::vector<std::string>{"Event=Club", "Black=Smith", "Annotator=me",
                                              "TerminationX=kept"}));
}

TEST(PdnCollection, TagsCommentsVariationsAndGlyphsAreWrittenBack) {
    const std::string text =
        "[Event \"Club \\\"open\\\"\"]\n[Site \"Hall\"]\n[Date \"1998.05.02\"]\n[Round \"3\"]\n"
        "[White \"Jones\"]\n[Black \"Smith\"]\n[Result \"1/2-1/2\"]\n[Annotator \"me\"]\n\n"
        "{before} 1. 11-15! {good} (1. 9-13 {other} 22-18) 23-19 $2 2. 8-11 ; a line comment\n"
        "22-17 1/2-1/2\n";
    std::istringstream in(text);
    TPdnGame game;
    std::string error;
    ASSERT_TRUE(ReadPdn(in, game, error)) << error;
    // The move as it stood in the text, with its "!". A glyph such as $2 is a token of its own and
    // goes into the notes.
    EXPECT_EQ(game.written, (std::vector<std::string>{"11-15!", "23-19", "8-11", "22-17"}));
    // The first list holds what stands before any move, and list k what follows the k-th move.
    // Four moves therefore give five lists, the last one empty here. A variation is kept as one
    // note, with the comments inside it.
    EXPECT_EQ(game.notes,
              (std::vector<std::vector<std::string>>{{"{before}"},
                                                     {"{good}", "(1. 9-13 {other} 22-18)"},
                                                     {"$2"},
                                                     {"; a line comment"},
                                                     {}}));
    EXPECT_EQ(game.result, "1/2-1/2");

    std::ostringstream out;
    WritePdnGame(game, out);
    // White's move repeats its number with dots where a note in front of it broke the pair, as in
    // "1... 23-19" after the variation. A line comment runs to its line end, so the next move must
    // start on a new line or it would become part of the comment. GameType was not in the text and
    // is put after the seven usual tags, before Annotator.
    EXPECT_EQ(out.str(),
              "[Event \"Club \\\"open\\\"\"]\n[Site \"Hall\"]\n[Date \"1998.05.02\"]\n"
              "[Round \"3\"]\n[White \"Jones\"]\n[Black \"Smith\"]\n[Result \"1/2-1/2\"]\n"
              "[GameType \"21\"]\n[Annotator \"me\"]\n\n"
              "{before} 1. 11-15! {good} (1. 9-13 {other} 22-18) 1... 23-19 $2 2. 8-11\n"
              "; a line comment\n2... 22-17 1/2-1/2\n");

    // Read again, the same game; written again, the same text.
    std::istringstream again(out.str());
    TPdnGame second;
    ASSERT_TRUE(ReadPdn(again, second, error)) << error;
    // The first writing may change the layout, but the second must not: written text is already in
    // its final form.
    EXPECT_EQ(second.moves, game.moves);
    EXPECT_EQ(second.notes, game.notes);
    EXPECT_EQ(second.written, game.written);
    std::ostringstream out2;
    WritePdnGame(second, out2);
    EXPECT_EQ(out2.str(), out.str());

    // A line comment ends before its line end, carriage returns and all, and so comes back the
    // same whatever line ends the file had.
    for (const char* end : {"\n*", "\r\n*", "\r\r\n*", "\r\r", ""}) {
        std::istringstream lineEnd(std::string("1. 11-15 ; note") + end);
        TPdnGame withNote;
        ASSERT_TRUE(ReadPdn(lineEnd, withNote, error)) << error;
        EXPECT_EQ(withNote.notes[1], (std::vector<std::string>{"; note"}));
    }

    // The record's writer keeps the tags too.
    Game record;
    game.Store(record);
    std::ostringstream plain;
    // The record holds moves only, so comments, variations and the "!" are gone from this output,
    // and the result comes from the Result tag.
    WritePdn(record, plain, game.tags);
    EXPECT_EQ(plain.str(),
              "[Event \"Club \\\"open\\\"\"]\n[Site \"Hall\"]\n[Date \"1998.05.02\"]\n"
              "[Round \"3\"]\n[White \"Jones\"]\n[Black \"Smith\"]\n[Result \"1/2-1/2\"]\n"
              "[GameType \"21\"]\n[Annotator \"me\"]\n\n1. 11-15 23-19 2. 8-11 22-17 1/2-1/2\n");
}

TEST(PdnResult, AGameWhoseSideToMoveCannotMoveIsWonByTheOther) {
    struct Case {
        const char* name;
        const char* text;
        const char* result;
        // What the record's writer makes of it with the tags read: the marker after the moves
        // is no tag.
        const char* recordResult = nullptr;
    };
    // The final position comes first: a side to move with no move has lost, whatever the text
    // says. Otherwise a result that was read is kept, and "won", which is no result, becomes "*".
    // In the blocked case White's man on 29 can only go to 25, where Black has just moved, and the
    // jump over 25 would land on 22, which is taken too.
    const Case cases[] = {
        {"White has no piece left", "[FEN \"B:W18:B14\"]\n1. 14x23 *", "1-0"},
        {"Black has no piece left", "[FEN \"W:W18:B14\"]\n1... 18x9 *", "0-1"},
        {"White is blocked", "[FEN \"B:W29:B21,22\"]\n1. 21-25 *", "1-0"},
        {"the game goes on", "1. 11-15 *", "*"},
        {"the game goes on, its result read is kept", "[Result \"1/2-1/2\"]\n1. 11-15 *",
         "1/2-1/2"},
        {"a result only after the moves", "1. 11-15 0-1", "0-1", "*"},
        {"the final position overrules a result read",
         "[Result \"0-1\"]\n[FEN \"B:W18:B14\"]\n"
         "1. 14x23 0-1",
         "1-0"},
        {"a result tag that is no result", "[Result \"won\"]\n1. 11-15 *", "*"},
        {"no moves, the side to move blocked", "[FEN \"W:W29:B21,22,25\"]\n*", "1-0"},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        TPdnGame game;
        std::string error;
        ASSERT_TRUE(ReadPdn(in, game, error)) << c.name << ": " << error;
        std::string tag = std::string("[Result \"") + c.result + "\"]\n";
        std::string end = std::string(" ") + c.result + "\n";

        std::ostringstream kept;
        WritePdnGame(game, kept);
        EXPECT_NE(kept.str().find(tag), std::string::npos) << c.name << "\n" << kept.str();
        // Compares the end of the text without the leading space, because the result stands at the
        // start of a line when there are no moves. For " 1-0\n" the last four characters are
        // compared.
        EXPECT_EQ(kept.str().substr(kept.str().size() - end.size() + 1), end.substr(1))
            << c.name << "\n"
            << kept.str();

        // A row without its own value expects both writers to agree. They differ where the result
        // stood only after the moves: that marker is not among the tags, so the record's writer
        // does not get it and falls back to "*".
        const std::string recordResult = c.recordResult ? c.recordResult : c.result;
        tag = "[Result \"" + recordResult + "\"]\n";
        end = " " + recordResult + "\n";
        Game record;
        game.Store(record);
        std::ostringstream plain;
        WritePdn(record, plain, game.tags);
        EXPECT_NE(plain.str().find(tag), std::string::npos) << c.name << "\n" << plain.str();
        EXPECT_EQ(plain.str().substr(plain.str().size() - end.size() + 1), end.substr(1))
            << c.name << "\n"
            << plain.str();
    }
}

TEST_F(PdnFiles, ListsEveryGameAndConvertsTheOneAskedFor) {
    WriteFile("games.pdn",
              "[Event \"Open\"]\n[Date \"1998.05.02\"]\n[Black \"Smith\"]\n[White \"Jones\"]\n"
              "[Result \"1/2-1/2\"]\n1. 11-15 23-19 1/2-1/2\n\n"
              "[Event \"Open\"]\n1. 11-15 23-19 2. 15-22 *\n\n"
              "[FEN \"B:W18:B14\"]\n1. 14x23 *\n");
    std::ostringstream out, err;
    // One game fails, so the command returns 1, but it still lists the others.
    EXPECT_EQ(PdnList(Path("games.pdn").c_str(), out, err), 1);
    // The columns are number, Black and White, event, date, result and count of moves, with "?"
    // where a tag is missing. The third game keeps number 3 although the second is not listed, and
    // its result is 1-0 despite the "*", since White has no piece left.
    EXPECT_EQ(out.str(),
              "1\tSmith - Jones\tOpen\t1998.05.02\t1/2-1/2\t2\n"
              "3\t? - ?\t?\t?\t1-0\t1\n");
    EXPECT_EQ(err.str(), Path("games.pdn") + ": game 2: move 2 (Black) 15-22: illegal move\n");

    err.str("");
    // The last argument picks the game by the number the list shows. The broken second game does
    // not stand in the way of the third.
    ASSERT_EQ(PdnImport(Path("games.pdn").c_str(), Path("3.qrl").c_str(), err, 3), 0) << err.str();
    std::ifstream in(Path("3.qrl"), std::ios::binary);
    Game game;
    ASSERT_TRUE(ReadGameFile(in, game));
    // The capture 14x23, with the jumped square 18 in the middle.
    EXPECT_EQ(Moves(game), (std::vector<std::vector<int>>{{30, 25, 20}}));

    struct Bad {
        int number;
        const char* error;
    };
    // A game that exists but cannot be read, then numbers just above and just below the range from
    // 1 to 3. Each must be refused before any file is made.
    for (const Bad& bad : {Bad{2, "game 2: move 2 (Black) 15-22: illegal move; nothing written"},
                           Bad{4, "no game 4, the file holds 3; nothing written"},
                           Bad{0, "no game 0, the file holds 3; nothing written"}}) {
        // The whole message is compared below, so nothing from the round before may be left in
        // err.
        err.str("");
        EXPECT_EQ(PdnImport(Path("games.pdn").c_str(), Path("bad.qrl").c_str(), err, bad.number),
                  1);
        EXPECT_EQ(err.str(), Path("games.pdn") + ": " + bad.error + "\n");
        EXPECT_FALSE(std::filesystem::exists(Path("bad.qrl")));
    }

    WriteFile("good.pdn", "1. 11-15 *\n1. 9-13 *\n");
    out.str("");
    err.str("");
    EXPECT_EQ(PdnList(Path("good.pdn").c_str(), out, err), 0);
    EXPECT_EQ(out.str(), "1\t? - ?\t?\t?\t*\t1\n2\t? - ?\t?\t?\t*\t1\n");
    EXPECT_EQ(err.str(), "");

    WriteFile("empty.pdn", "\n");
    // A file without games is an error for the list command, though ReadPdnGames itself only
    // returns an empty list. It is reported by name, as a missing file is.
    for (const char* name : {"empty.pdn", "none.pdn"}) {
        err.str("");
        EXPECT_EQ(PdnList(Path(name).c_str(), out, err), 1) << name;
        EXPECT_NE(err.str().find(name), std::string::npos) << err.str();
    }
}

}  // namespace
