/*
 * Checks the text console: how a board is drawn, how a person's move is listed and read, and what
 * a new game starts with. Board tests capture standard output and compare it character by
 * character. Move tests go through a fixture: Answer must run first to put a file in place of
 * standard input, then Choose runs the prompt and returns both the printed text and the chosen
 * move. Boards are arrays of 55 cells indexed by cell, while the printed text uses square numbers
 * 1 to 32, so expectations mix the two.
 */
#include "console/game.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/movegen.h"
#include "tests/support/boards.h"

namespace {

// Only one capture of standard output can be open at a time in googletest, so this must not be
// called between the start and end of another.
std::string Shown(int* board) {
    testing::internal::CaptureStdout();
    ShowBoard(board);
    return testing::internal::GetCapturedStdout();
}

TEST(PtC, CharacterOfEverySquareCode) {
    const std::pair<int, char> table[] = {{WKING, 'W'}, {BKING, 'B'}, {WMAN, 'w'},
                                          {BMAN, 'b'},  {EMPTY, '-'}, {BORDER, '-'}};
    // The code is added to the message because a failure inside the loop would not otherwise tell
    // which row broke.
    for (auto [code, c] : table) EXPECT_EQ(PtC(code), c) << code;
}

TEST(ShowBoard, StartingPosition) {
    int board[55];
    TMoveGenerator.InitBoard(board);
    EXPECT_EQ(Shown(board),
              "    White\n"
              "  w   w   w   w     32  31  30  29\n"
              "w   w   w   w     28  27  26  25\n"
              "  w   w   w   w     24  23  22  21\n"
              "-   -   -   -     20  19  18  17\n"
              "  -   -   -   -     16  15  14  13\n"
              "b   b   b   b     12  11  10   9\n"
              "  b   b   b   b      8   7   6   5\n"
              "b   b   b   b     4    3   2   1\n"
              "    Black\n");
}

// Each row's squares in order, so a swapped square or row shows.
TEST(ShowBoard, EverySquareInItsPlace) {
    // One piece stands in each printed row. Cell 10 shows at square 32, 17 at 25 and 19 at 24:
    // cell 18 falls between two rows and is not a square, and the same goes for 27 and 36.
    TestBoard b{{10, WKING}, {17, BKING}, {19, WMAN}, {26, BMAN},
                {31, WKING}, {32, BKING}, {38, WMAN}, {44, BMAN}};
    EXPECT_EQ(Shown(b.data()),
              "    White\n"
              "  W   -   -   -     32  31  30  29\n"
              "-   -   -   B     28  27  26  25\n"
              "  w   -   -   -     24  23  22  21\n"
              "-   -   -   b     20  19  18  17\n"
              "  -   -   -   W     16  15  14  13\n"
              "B   -   -   -     12  11  10   9\n"
              "  -   w   -   -      8   7   6   5\n"
              "-   -   -   b     4    3   2   1\n"
              "    Black\n");
}

// GetHumanMove reads standard input; the answers come from a file put in its place.
class HumanMove : public testing::Test {
  protected:
    // The assertions here return from this function only, not from the test that called it.
    void Answer(const std::string& text) {
        // One file per test and process: CTest runs the tests side by side.
        path_ = testing::TempDir() + "answers_" +
                testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                std::to_string(getpid()) + ".txt";
        std::FILE* f = std::fopen(path_.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(text.c_str(), f);
        // Closing flushes the text to disk before standard input is reopened on the same path.
        std::fclose(f);
        ASSERT_NE(std::freopen(path_.c_str(), "r", stdin), nullptr);
    }
    void TearDown() override {
        // The path stays empty when a test never called Answer, and then there is nothing to
        // delete.
        if (!path_.empty()) std::remove(path_.c_str());
    }
    std::string Choose(int* board, TPlayer player, std::vector<int>* move) {
        int out[MAX_MOVE_LENGTH];
        testing::internal::CaptureStdout();
        GetHumanMove(board, player, out);
        *move = MoveVector(out);
        return testing::internal::GetCapturedStdout();
    }

  private:
    std::string path_;
};

TEST_F(HumanMove, ListingBreaksAfterEntriesFiveNineAndThirteen) {
    // Four kings with four free steps each: sixteen moves.
    TestBoard b{{15, WKING}, {24, WKING}, {30, WKING}, {39, WKING}};
    Answer("14\n");
    std::vector<int> move;
    // The king on cell 15 is square 27, and its steps to cells 19, 20, 10 and 11 are listed as 24,
    // 23, 32 and 31. Entry 14, 6-1, is cell 39 to cell 44.
    EXPECT_EQ(Choose(b.data(), WHITE, &move),
              "1)27-24  2)27-23  3)27-32  4)27-31  5)19-16  \n"
              "6)19-15  7)19-24  8)19-23  9)14-10  \n"
              "10)14-9  11)14-18  12)14-17  13)6-2  \n"
              "14)6-1  15)6-10  16)6-9  \n"
              "(0 exits) which move[1..16]?");
    EXPECT_EQ(move, (std::vector<int>{39, 44}));
}

TEST_F(HumanMove, UnusableAnswersRepeatThePrompt) {
    int board[55];
    TMoveGenerator.InitBoard(board);
    // Out of range both ways, a word, a sign alone, a number too long for an int, a line
    // far longer than any buffer; then a number after blank lines.
    Answer("8\n-1\nabc def\n-\n99999999999999999999\n" + std::string(5000, 'q') + "\n\n  \n 7\n");
    std::vector<int> move;
    const std::string prompt = "\n(0 exits) which move[1..7]?";
    std::string expected = "1)12-16  2)11-16  3)11-15  4)10-15  5)10-14  \n6)9-14  7)9-13  ";
    // Six unusable lines and the final 7 make seven prompts. A line counts once however many words
    // it has, and blank lines bring no new prompt.
    for (int i = 0; i < 7; i++) expected += prompt;
    EXPECT_EQ(Choose(board, BLACK, &move), expected);
    EXPECT_EQ(move, (std::vector<int>{35, 31}));
    // The number's line end is left for the next line read.
    EXPECT_EQ(std::getc(stdin), '\n');
}

TEST_F(HumanMove, CapturesAreListedAlone) {
    // The man on cell 10 has free steps, yet they must not be listed while the king can capture.
    TestBoard b{{24, WKING}, {20, BMAN}, {21, BMAN}, {29, BMAN}, {30, BMAN}, {10, WMAN}};
    Answer("2\n");
    std::vector<int> move;
    EXPECT_EQ(Choose(b.data(), WHITE, &move), "1)19x19  2)19x19  \n(0 exits) which move[1..2]?");
    // The king circles back to its start, so both directions read 19x19 and only the cells tell
    // them apart. The move alternates landing and captured cells: from 24 over 20 to 16, over 21
    // to 26, over 30 to 34, over 29 to 24.
    EXPECT_EQ(move, (std::vector<int>{24, 20, 16, 21, 26, 30, 34, 29, 24}));
}

TEST(TGame, InitialState) {
    TGame game;
    int start[55];
    TMoveGenerator.InitBoard(start);
    // Copied into vectors so that the contents are compared rather than the array addresses.
    EXPECT_EQ(std::vector<int>(game.Board, game.Board + 55), std::vector<int>(start, start + 55));
    EXPECT_EQ(game.Turn, BLACK);
    EXPECT_EQ(game.MoveNumber, 0);
    EXPECT_STREQ(game.Names[WHITE], "WHITE");
    EXPECT_STREQ(game.Names[BLACK], "BLACK");
    EXPECT_EQ(game.IsComputer[WHITE], 1);
    EXPECT_EQ(game.IsComputer[BLACK], 0);
    EXPECT_EQ(game.Depth[WHITE], 5);
    EXPECT_EQ(game.Depth[BLACK], 5);
}

}  // namespace
