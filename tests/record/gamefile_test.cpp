/*
 * Checks how a game is written to a binary file and read back. The file holds the version, the
 * side to move, the 35 squares 10..44, their sum, the number of moves, the moves each ended by a
 * 0, the sum of their squares, and a closing text. Good files are compared byte by byte or sent
 * round through Write and Read; bad ones are built with FileImage, where one field is spoiled
 * while the sums still follow the rest. The fixture gives every read a record with another
 * position in it, because a refused file must drop the moves but leave that position and side.
 */
#include "record/gamefile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/movegen.h"
#include "core/position.h"
#include "platform/headless.h"
#include "record/game.h"
#include "tests/support/boards.h"
#include "tests/support/games.h"

namespace {

// Compared character for character with what the box shows, double blanks included, so a change to
// the wording has to be made in both places.
const char CORRUPT_TEXT[] =
    "The file you tried to open contains errors.\nIt means:  the file is not a checkers game\n"
    "saved by Quorl  using binary format or it\nis corrupted.";
const char TAIL[] = "\nQuorl - checkers game file.";

std::string Write(const Game& game) {
    std::ostringstream out(std::ios::binary);
    out << game;
    return out.str();
}

void AppendInt(std::string& s, std::int32_t v) {
    // Lowest byte first, so 107 becomes 6b 00 00 00. The unsigned copy makes the shifts well
    // defined for negative values; -1 gives four bytes of ff.
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; i++) s += static_cast<char>((u >> (8 * i)) & 0xFF);
}

// A game file built field by field; the sums and the count are right unless set.
struct FileImage {
    int version = 1;
    int side = BLACK;
    std::vector<int> board;  // squares 10..44
    // When set, this is written in place of the true sum, which lets a case spoil the sum alone or
    // keep the old one over a changed board. The count and the move sum below work the same way.
    std::optional<int> boardSum;
    std::optional<int> count;
    std::vector<std::vector<int>> moves;  // without their 0
    std::optional<int> moveSum;
    std::string tail = TAIL;
    // Stops the file after the last move, with neither the move sum nor the closing text.
    bool endAfterMoves = false;

    // Without further changes the image is a new game: the starting position, Black to move and no
    // moves.
    FileImage() {
        int b[BOARD_SIZE];
        TMoveGenerator.InitBoard(b);
        board.assign(b + 10, b + 45);
    }
    std::string Bytes() const {
        std::string s;
        AppendInt(s, version);
        AppendInt(s, side);
        int sum = 0;
        for (int v : board) {
            s += static_cast<char>(v);
            // The sum takes each byte as signed: -1 is stored as ff but adds -1, not 255. That
            // keeps the sum right for a bad byte, so the file is refused for the byte and not for
            // the sum.
            sum += static_cast<signed char>(v);
        }
        AppendInt(s, boardSum.value_or(sum));
        AppendInt(s, count.value_or(static_cast<int>(moves.size())));
        sum = 0;
        for (const auto& m : moves) {
            for (int v : m) {
                s += static_cast<char>(v);
                sum += static_cast<signed char>(v);
            }
            // The 0 ends the move and adds nothing to the sum. An empty move is this one byte
            // alone.
            s += '\0';
        }
        if (endAfterMoves) return s;
        AppendInt(s, moveSum.value_or(sum));
        return s + tail;
    }
};

// Squares 10..44 of a board holding only the given pieces.
std::vector<int> Squares(std::initializer_list<std::pair<int, int>> pieces) {
    // There are 35 squares from 10 to 44, and square n is at index n - 10. The three ghost squares
    // lie between the rows and must hold the border code, or the reader refuses the board for
    // them.
    std::vector<int> board(35, EMPTY);
    for (int ghost : {18, 27, 36}) board[ghost - 10] = BORDER;
    for (auto [square, piece] : pieces) board[square - 10] = piece;
    return board;
}

// A record that is not the starting position, with moves, to see what a read leaves.
class GameFileRead : public ::testing::Test {
  protected:
    // Tests with many cases call this again before each read, so that no case sees what the one
    // before it left in the record.
    void SetUp() override {
        headless::Reset();
        game.InitGame(previous.data(), WHITE);
        int move[] = {24, 28, 0};
        game.AddMove(move);
    }

    // The reading operator gives back only the stream, so success is told by no box being shown.
    // The boxes are cleared first to count just those of this read.
    bool Read(const std::string& bytes) {
        std::istringstream in(bytes, std::ios::binary);
        headless::Reset();
        in >> game;
        return headless::ShownBoxes().empty();
    }

    // To be called after Read, whose box it looks at. The record must end up empty of moves, with
    // the position and side it had before the read.
    void ExpectRejected(const std::string& what) {
        ASSERT_EQ(headless::ShownBoxes().size(), 1u) << what;
        const headless::ShownBox& box = headless::ShownBoxes()[0];
        EXPECT_EQ(box.text, CORRUPT_TEXT) << what;
        EXPECT_EQ(box.caption, "Information") << what;
        EXPECT_EQ(box.style, unsigned(MB_TASKMODAL | MB_ICONINFORMATION | MB_OK)) << what;
        EXPECT_EQ(game.moveCount, 0) << what;
        EXPECT_EQ(game.position, 0) << what;
        EXPECT_EQ(game.current, game.head) << what;
        EXPECT_EQ(game.head->next, nullptr) << what;
        EXPECT_EQ(Board(game.initialBoard), previous.snapshot()) << what;
        EXPECT_EQ(game.initialSide, WHITE) << what;
    }

    TestBoard previous{{24, WMAN}, {40, BKING}};
    Game game;
};

// A game from the starting position with captures and crownings in it.
void Play(Game& game, int plies) {
    // Starts the record over and plays on a position of its own beside it; the record may end up
    // with fewer plies if a side runs out of moves.
    TPosition at;
    TMoveGenerator.InitBoard(at.Board);
    at.Turn = BLACK;
    game.InitGame(at.Board, at.Turn);
    TMoveList list;
    for (int i = 0; i < plies; i++) {
        TMoveGenerator.MakeMoveList(at.Board, at.Turn, &list);
        if (list.NumMoves == 0) break;
        // The same choice on every run: ply 3 with seven moves in the list takes 15 % 7, move 1.
        int* move = list.Moves[(i * 5) % list.NumMoves];
        game.AddMove(move);
        at.Play(move);
    }
}

TEST(GameFileWrite, NewGameIsThe83ByteFile) {
    Game game;
    int b[BOARD_SIZE];
    TMoveGenerator.InitBoard(b);
    game.InitGame(b, BLACK);
    // The parts with zero bytes need their lengths given, or the text would end at the first zero.
    // The sum 6b is 107: twelve men of 2, twelve of 3, eight empty squares of 4 and three ghosts
    // of 5, or 24 + 36 + 32 + 15. The size is 8 + 35 + 12 + 28 = 83.
    const std::string expected =
        std::string("\1\0\0\0\1\0\0\0", 8) +
        "\2\2\2\2\2\2\2\2\5\2\2\2\2\4\4\4\4\5\4\4\4\4\3\3\3\3\5\3\3\3\3\3\3\3\3" +
        std::string("\x6b\0\0\0\0\0\0\0\0\0\0\0", 12) + TAIL;
    ASSERT_EQ(expected.size(), 83u);
    EXPECT_EQ(Write(game), expected);
}

TEST(GameFileWrite, FirstBlackMoveIsThe86ByteFile) {
    Game game;
    int b[BOARD_SIZE];
    TMoveGenerator.InitBoard(b);
    game.InitGame(b, BLACK);
    int move[] = {32, 28, 0};
    game.AddMove(move);
    // The move adds three bytes to the new game's file: 20 and 1c for squares 32 and 28, and the
    // closing 0. The count becomes 1 and the move sum 3c, which is 60.
    const std::string expected =
        std::string("\1\0\0\0\1\0\0\0", 8) +
        "\2\2\2\2\2\2\2\2\5\2\2\2\2\4\4\4\4\5\4\4\4\4\3\3\3\3\5\3\3\3\3\3\3\3\3" +
        std::string("\x6b\0\0\0\1\0\0\0\x20\x1c\0\x3c\0\0\0", 15) + TAIL;
    ASSERT_EQ(expected.size(), 86u);
    EXPECT_EQ(Write(game), expected);
}

TEST(GameFileWrite, WritesAllMovesWhateverThePosition) {
    Game game;
    Play(game, 12);
    int b[BOARD_SIZE];
    TPlayer side;
    const std::string atEnd = Write(game);
    // With the place at 3 the bytes must not change: writing starts from the first move and goes
    // past the current one.
    game.GoTo(3, b, &side);
    EXPECT_EQ(Write(game), atEnd);
}

TEST_F(GameFileRead, RoundTripKeepsPositionSideAndMoves) {
    struct Case {
        const char* name;
        int plies;
        bool setup;
    };
    for (const Case c : {Case{"no moves", 0, false}, Case{"a long game", 80, false},
                         Case{"set-up position, White to move", 0, true},
                         Case{"set-up position with moves", 4, true}}) {
        Game source;
        Play(source, c.plies);
        if (c.setup) {
            TestBoard setup({{23, WKING}, {28, BMAN}, {41, WKING}, {13, BKING}, {35, BMAN}});
            // Drops the moves Play has just made and sets the position up instead; plies then
            // tells how many of the moves below are added.
            source.InitGame(setup.data(), WHITE);
            // The reader checks each move against the rules, so these have to be legal in turn:
            // White's king takes the man on 28, then Black, White and Black make a step each.
            int moves[][4] = {{23, 28, 33, 0}, {13, 17, 0}, {41, 37, 0}, {35, 31, 0}};
            for (int i = 0; i < c.plies; i++) source.AddMove(moves[i]);
        }
        const std::string bytes = Write(source);
        SetUp();
        EXPECT_TRUE(Read(bytes)) << c.name;
        EXPECT_EQ(Board(game.initialBoard), Board(source.initialBoard)) << c.name;
        EXPECT_EQ(game.initialSide, source.initialSide) << c.name;
        EXPECT_EQ(Moves(game), Moves(source)) << c.name;
        EXPECT_EQ(game.moveCount, source.moveCount) << c.name;
        EXPECT_EQ(game.position, game.moveCount) << c.name;
        // The current node must be the very last in the list, found here by its links and not by
        // the count.
        const GameNode* last = game.head;
        while (last->next != nullptr) last = last->next;
        EXPECT_EQ(game.current, last) << c.name;
        // Writing the read game again must give the same bytes, which also covers the fields not
        // compared one by one above.
        EXPECT_EQ(Write(game), bytes) << c.name;
    }
}

TEST_F(GameFileRead, ReadingReturnsTheStream) {
    Game source;
    Play(source, 3);
    std::stringstream io(std::ios::in | std::ios::out | std::ios::binary);
    // Both operators hand back the stream they were given, so calls can be chained.
    EXPECT_EQ(&(io << source), &io);
    EXPECT_EQ(&(io >> game), &io);
    EXPECT_EQ(game.moveCount, 3);
}

TEST_F(GameFileRead, DamagedFilesAreRejected) {
    // One way to spoil a good file and the exact reason the reader must give for it. The reason
    // matters because a file can be refused by an earlier check than the one the case is for.
    struct Case {
        const char* name;
        void (*damage)(FileImage&);
        const char* why;
    };
    const char* const offBoard = "a move square off the board";
    const char* const illegal = "a move that is not legal in its position";
    const Case cases[] = {
        {"version 0", [](FileImage& f) { f.version = 0; }, "unknown version"},
        {"version 2", [](FileImage& f) { f.version = 2; }, "unknown version"},
        {"side 2", [](FileImage& f) { f.side = 2; }, "bad side to move"},
        {"side -1", [](FileImage& f) { f.side = -1; }, "bad side to move"},
        {"a board byte changed, sum not",
         [](FileImage& f) {
             // Index 20 is square 30, empty at the start, so its 4 becomes a 2. The true sum would
             // now be 105, and the old 107 is kept to clash with it.
             f.board[20] = 2;
             f.boardSum = 107;
         },
         "the board sum does not match"},
        {"board sum off by one", [](FileImage& f) { f.boardSum = 108; },
         "the board sum does not match"},
        {"board byte 6", [](FileImage& f) { f.board[14] = 6; }, "bad piece code on the board"},
        {"board byte -1", [](FileImage& f) { f.board[14] = -1; }, "bad piece code on the board"},
        {"board byte -128", [](FileImage& f) { f.board[0] = -128; }, "bad piece code on the board"},
        {"ghost square 18 empty", [](FileImage& f) { f.board[18 - 10] = EMPTY; },
         "a ghost square is not off the board"},
        {"ghost square 27 holding a man", [](FileImage& f) { f.board[27 - 10] = WMAN; },
         "a ghost square is not off the board"},
        {"ghost square 36 holding a king", [](FileImage& f) { f.board[36 - 10] = BKING; },
         "a ghost square is not off the board"},
        {"move count -1", [](FileImage& f) { f.count = -1; }, "negative move count"},
        // The move sum is then read as the next move.
        {"move count larger than the moves", [](FileImage& f) { f.count = 2; }, offBoard},
        {"huge move count in a short file", [](FileImage& f) { f.count = 0x7fffffff; },
         "more moves than the file can hold"},
        {"a move count one more than the bytes can hold",
         [](FileImage& f) {
             // With the closing text left in, its 28 bytes would make room for a second move, and
             // the count would not be refused as too large.
             f.tail.clear();
             f.count = 2;  // three bytes of moves and four of the sum hold one move only
         },
         "more moves than the file can hold"},
        {"move count smaller than the moves", [](FileImage& f) { f.count = 0; },
         "the move sum does not match"},
        {"a 30-square move",
         [](FileImage& f) {
             f.moves = {{}};
             // The squares 29 and 24 take turns, all of them on the board, so only the length is
             // wrong. The case of 29 squares further down passes this check and fails on the rules
             // instead.
             for (int i = 0; i < 30; i++) f.moves[0].push_back(i % 2 ? 24 : 29);
         },
         "a move of more than 29 squares"},
        {"a 200-square move", [](FileImage& f) { f.moves = {std::vector<int>(200, 24)}; },
         "a move of more than 29 squares"},
        {"move sum off by one", [](FileImage& f) { f.moveSum = 61; },
         "the move sum does not match"},
        {"a move byte changed, sum not",
         [](FileImage& f) {
             // The squares now add up to 61 while the stored sum stays at the old 60.
             f.moves[0][1] = 29;
             f.moveSum = 60;
         },
         "the move sum does not match"},
        {"a move square 9",
         [](FileImage& f) {
             // 9 is the last number below the board and 45 in the next case the first above it.
             // The sum follows the change, so only the check of the squares can refuse the file.
             f.moves[0] = {32, 9};
         },
         offBoard},
        {"a move square 45",
         [](FileImage& f) {
             f.moves[0] = {45, 28};
         },
         offBoard},
        {"a move square 0x7f",
         [](FileImage& f) {
             f.moves[0] = {32, 0x7f};
         },
         offBoard},
        {"a negative move square",
         [](FileImage& f) {
             // Stored as the byte e4 and read back as a negative number, which must not be used as
             // an index.
             f.moves[0] = {32, -28};
         },
         offBoard},
        {"a move through a ghost square",
         [](FileImage& f) {
             // 27 lies between 10 and 44 but is a ghost square, so checking the two ends of the
             // range is not enough.
             f.moves[0] = {32, 27, 22};
         },
         offBoard},
        {"a one-square move", [](FileImage& f) { f.moves[0] = {32}; },
         "a move of fewer than two squares"},
        {"an empty move",
         [](FileImage& f) {
             f.moves = {{32, 28}, {}};
         },
         "a move of fewer than two squares"},
        {"a huge move count in a file of short moves",
         [](FileImage& f) {
             f.count = 0x7fffffff;
             // A thousand moves take 3000 bytes, all of them well formed, and the count still asks
             // for far more. It has to be held against the bytes left in the file before the moves
             // are read.
             f.moves.assign(1000, {32, 28});
             f.endAfterMoves = true;
         },
         "more moves than the file can hold"},
        // The sums hold, but no game gets there.
        {"border on a playable square", [](FileImage& f) { f.board[0] = BORDER; },
         "a square of the board holds the border code"},
        {"a move changed with the same sum",
         [](FileImage& f) {
             // 31 + 29 is 60 just like 32 + 28, so the sum cannot notice the change and only the
             // rules can.
             f.moves[0] = {31, 29};
         },
         illegal},
        {"a move from an empty square",
         [](FileImage& f) {
             f.moves[0] = {28, 24};
         },
         illegal},
        {"a move of the side not to move",
         [](FileImage& f) {
             // A white man's step in a game that Black opens.
             f.moves[0] = {22, 26};
         },
         illegal},
        {"a man moving backwards",
         [](FileImage& f) {
             // Black's men move towards the lower numbers. The man that went from 32 to 28 may not
             // go back, though 32 is empty.
             f.moves = {{32, 28}, {22, 26}, {28, 32}};
         },
         illegal},
        {"a step where a capture is due",
         [](FileImage& f) {
             // White can take the man on 29 by landing on 34, and a capture must be made when
             // there is one, so the plain step to 28 is not legal.
             f.board = Squares({{24, WMAN}, {29, BMAN}});
             f.side = WHITE;
             f.moves = {{24, 28}};
         },
         illegal},
        {"a capture that stops while it can go on",
         [](FileImage& f) {
             f.board = Squares({{24, WKING}, {20, BMAN}, {21, BMAN}, {29, BMAN}, {30, BMAN}});
             f.side = WHITE;
             // The king has taken 29 and 30 and stands on 26, from where it can still jump 21 to
             // 16.
             f.moves = {{24, 29, 34, 30, 26}};  // two jumps of four
         },
         illegal},
        {"a 29-square move of no position",
         [](FileImage& f) {
             f.moves = {{}};
             for (int i = 0; i < 29; i++) f.moves[0].push_back(i % 2 ? 24 : 29);
         },
         illegal},
        {"a bad second move after a good one",
         [](FileImage& f) {
             // The first move is good, so the reader is already past it when it meets square 50;
             // nothing of it may stay in the record.
             f.moves = {{32, 28}, {19, 50}};
         },
         offBoard},
    };
    for (const Case& c : cases) {
        FileImage file;
        // The one legal move each case starts from, set before the damage so that a case can
        // change or replace it.
        file.moves = {{32, 28}};
        c.damage(file);
        if (c.why == nullptr) continue;
        SetUp();
        EXPECT_FALSE(Read(file.Bytes())) << c.name;
        ExpectRejected(c.name);

        // Rejected for the reason meant, and the same way without the box.
        SetUp();
        std::istringstream in(file.Bytes(), std::ios::binary);
        std::string why;
        headless::Reset();
        // The function gives the reason as text and shows no box; the operator tried above is what
        // shows one. The record is left the same by both.
        EXPECT_FALSE(ReadGameFile(in, game, why)) << c.name;
        EXPECT_EQ(why, c.why) << c.name;
        EXPECT_TRUE(headless::ShownBoxes().empty()) << c.name;
        EXPECT_EQ(game.moveCount, 0) << c.name;
        EXPECT_EQ(Board(game.initialBoard), previous.snapshot()) << c.name;
    }
}

TEST_F(GameFileRead, AFileCutShortIsRejectedAtEveryLength) {
    Game longer;
    Play(longer, 40);
    Game first;
    int b[BOARD_SIZE];
    TMoveGenerator.InitBoard(b);
    first.InitGame(b, BLACK);
    int move[] = {32, 28, 0};
    first.AddMove(move);

    for (const Game* source : {&first, &longer}) {
        const std::string bytes = Write(*source);
        // The closing text is not needed for a game to be read. The one-move file has 86 bytes, 28
        // of them text: cut to 57 bytes or fewer it is refused, from 58 on it is read.
        const size_t needed = bytes.size() - (sizeof TAIL - 1);  // up to the move sum
        for (size_t length = 0; length < bytes.size(); length++) {
            SetUp();
            const bool accepted = Read(bytes.substr(0, length));
            const std::string what = "cut at " + std::to_string(length);
            if (length < needed) {
                EXPECT_FALSE(accepted) << what;
                ExpectRejected(what);
            } else {
                EXPECT_TRUE(accepted) << what;
                EXPECT_EQ(game.moveCount, source->moveCount) << what;
            }
        }
    }
}

TEST_F(GameFileRead, AcceptedOddities) {
    // Files that differ from a written one only in or after the closing text; the reader takes
    // them and the move in them.
    struct Case {
        const char* name;
        void (*change)(FileImage&);
        std::vector<std::vector<int>> moves;
    };
    const Case cases[] = {
        {"no file type text", [](FileImage& f) { f.tail.clear(); }, {{32, 28}}},
        {"another file type text", [](FileImage& f) { f.tail = "\rSomething else"; }, {{32, 28}}},
        {"bytes after the text",
         [](FileImage& f) { f.tail += std::string("\0\xff\1", 3); },
         {{32, 28}}},
    };
    for (const Case& c : cases) {
        FileImage file;
        file.moves = {{32, 28}};
        c.change(file);
        SetUp();
        EXPECT_TRUE(Read(file.Bytes())) << c.name;
        EXPECT_EQ(Moves(game), c.moves) << c.name;
        EXPECT_EQ(game.position, game.moveCount) << c.name;
        EXPECT_EQ(game.initialSide, BLACK) << c.name;

        int b[BOARD_SIZE];
        TPlayer side;
        game.GoTo(game.moveCount, b, &side);  // replays inside the board, whatever the moves
        // One move from Black's start leaves White to play.
        EXPECT_EQ(side, WHITE) << c.name;
        // The frame and ghost squares must come out of the replay untouched.
        for (int i : {0, 9, 18, 27, 36, 45, 54}) EXPECT_EQ(b[i], BORDER) << c.name;
    }
}

TEST_F(GameFileRead, ReadGameFileAcceptsWithoutAMessageBox) {
    std::istringstream good(FileImage().Bytes(), std::ios::binary);
    // A text the reader would have to overwrite to change; on success it must leave it alone.
    std::string why = "untouched";
    headless::Reset();
    EXPECT_TRUE(ReadGameFile(good, game, why));
    EXPECT_EQ(why, "untouched");
    EXPECT_TRUE(headless::ShownBoxes().empty());
    EXPECT_EQ(game.initialSide, BLACK);
    EXPECT_EQ(game.moveCount, 0);
}

TEST(GameRecordCorruptedFile, ShowsTheMessageAndDropsTheMoves) {
    headless::Reset();
    Game game;
    Play(game, 6);
    int before[BOARD_SIZE];
    // Kept apart from the record, so the comparison at the end would show a change made by the
    // call.
    CopyBoard(before, game.initialBoard);
    // Called directly, with no file read: it shows the box and drops the moves itself, while the
    // starting board stays.
    game.CorruptedFile();
    ASSERT_EQ(headless::ShownBoxes().size(), 1u);
    EXPECT_EQ(headless::ShownBoxes()[0].text, CORRUPT_TEXT);
    EXPECT_EQ(headless::ShownBoxes()[0].caption, "Information");
    EXPECT_EQ(game.moveCount, 0);
    EXPECT_EQ(game.current, game.head);
    EXPECT_EQ(Board(game.initialBoard), Board(before));
}

}  // namespace
