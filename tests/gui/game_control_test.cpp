// The game of quorl without its window: files, setup mode, both sides' moves. No Qt and no
// display; the fixture has a game of its own, so no test sees another's.
#include "gui/game_control.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "core/movegen.h"
#include "engine/metrics.h"
#include "engine/searcher.h"
#include "platform/headless.h"
#include "record/game.h"
#include "record/pdn.h"
#include "tests/gui/played_moves.h"
#include "tests/support/files.h"
#include "tests/support/games.h"

namespace {

namespace fs = std::filesystem;

// What the window would show, written down.
class TRecordingView : public TGameView {
  public:
    // Keeps a reference to the status, not a copy, so each callback sees the board as it stands at
    // that moment. The status has to outlive the view.
    explicit TRecordingView(const Status_Of_The_Game& status) : status_(status) {}

    void ShowText(const char* t) override { text = t; }
    void ShowBoard() override { boardsShown++; }
    // Compares the board handed in with the present one, so it gives a useful answer only when
    // called after the board was changed. An edit that changes nothing adds no square.
    void ShowChangedSquares(const int* oldBoard) override {
        for (int s = 10; s <= 44; s++)
            if (oldBoard[s] != status_.Board[s]) changedSquares.push_back(s);
    }
    // Copies the board at the moment of the call. The tests compare the copy with the position
    // before the move, which proves that a move is shown first and applied afterwards.
    void ShowMove(const int* move) override {
        shownMoves.push_back(MoveVector(move));
        boardWhenShown = Board(status_.Board);
    }
    void ShowFileError(const char* t) override { fileErrors.push_back(t); }
    void ShowNotice(const char* t) override { notices.push_back(t); }
    // Only counts. No search starts from here, so a test that wants the computer's move has to
    // call the game's methods for it.
    void StartComputer() override { computerStarts++; }
    // Has to cover each recorded field, or a table-driven test would carry results from one case
    // into the next.
    void Clear() {
        text.clear();
        boardsShown = 0;
        changedSquares.clear();
        shownMoves.clear();
        boardWhenShown.clear();
        fileErrors.clear();
        notices.clear();
        computerStarts = 0;
    }

    std::string text;
    int boardsShown = 0;
    std::vector<int> changedSquares;
    std::vector<std::vector<int>> shownMoves;
    std::vector<int> boardWhenShown;
    std::vector<std::string> fileErrors;
    std::vector<std::string> notices;
    int computerStarts = 0;

  private:
    const Status_Of_The_Game& status_;
};

class GameControlTest : public testing::Test {
  protected:
    // The view and the game take references to GameStatus and GameRecord. Members are built in the
    // order of their declaration, so those two have to stay declared before the view and the game.
    GameControlTest() : view(GameStatus), game(GameStatus, GameRecord) {
        game.SetView(&view);
        GameRecord.InitGame(GameStatus.Board, BLACK);
        // The boxes shown are kept outside the fixture, and tests here count them from zero.
        headless::Reset();
        char name[] = "/tmp/game_control_test.XXXXXX";
        dir = ::mkdtemp(name) ? name : "";
    }
    ~GameControlTest() override {
        std::error_code ignored;
        // A test that stops early can leave this folder without write permission, and then its
        // files could not be deleted. Where the folder does not exist the error is ignored.
        fs::permissions(dir + "/locked", fs::perms::owner_all, ignored);
        fs::remove_all(dir, ignored);
    }

    // What the mouse entry does with a human move: the first legal move of the side to move.
    void PlayMoves(int count) { PlayListedMoves(GameStatus, GameRecord, game.Changed, count); }
    // The position on screen and in the record, as after a load.
    void Show(TestBoard board, TPlayer turn) {
        // The board and the turn are set before the record is started and the movable pieces are
        // listed, because both of those steps work from them.
        std::copy(board.b, board.b + BOARD_SIZE, GameStatus.Board);
        GameStatus.Turn = turn;
        GameRecord.InitGame(GameStatus.Board, turn);
        GameStatus.SetPossibleStart();
    }
    std::string Path(const char* name) { return dir + "/" + name; }
    std::vector<std::string> Entries(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().string());
        // directory_iterator gives no fixed order, so two listings of the same folder can be
        // compared only when sorted.
        std::sort(names.begin(), names.end());
        return names;
    }

    // The program's names, for this game only.
    Status_Of_The_Game GameStatus;
    Game GameRecord;
    TRecordingView view;
    TGameControl game;
    std::string dir;
};

// Files.

TEST_F(GameControlTest, ADamagedFileIsReportedByTheReaderAndLeavesTheFirstPositionWithoutMoves) {
    // Three moves are played first, so that there is something to lose: the moves have to go while
    // the first position stays.
    PlayMoves(3);
    const std::vector<int> initial = Board(GameRecord.initialBoard);
    game.Changed = false;
    const std::string path = Path("damaged.qrl");
    {
        std::ofstream out(path, std::ios::binary);
        out << "this is no game";
    }
    // The result is true although the file is damaged. The reader reports the damage in a box of
    // its own, and the game counts as opened with 0 moves.
    EXPECT_TRUE(game.OpenFile(path));
    const auto& shown = headless::ShownBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Information");
    EXPECT_NE(shown[0].text.find("contains errors"), std::string::npos);
    // The first position kept, no moves, loaded and titled.
    EXPECT_EQ(GameRecord.moveCount, 0);
    EXPECT_EQ(Board(GameRecord.initialBoard), initial);
    EXPECT_EQ(Board(GameStatus.Board), initial);
    EXPECT_EQ(view.text, "game loaded ~ 0 moves");
    EXPECT_FALSE(game.Changed);
    EXPECT_FALSE(game.Untitled);
}

TEST_F(GameControlTest, AFileThatCannotBeCreatedIsReportedAndKeepsTheGameChanged) {
    PlayMoves(2);
    // The parent folders do not exist, so the file cannot be created. The game must stay changed
    // and untitled, or the program would take the moves for saved.
    EXPECT_FALSE(game.SaveFile(Path("no/such/folder/game.qrl")));
    EXPECT_EQ(view.fileErrors, std::vector<std::string>{"Unable to save file"});
    EXPECT_TRUE(game.Changed);
    EXPECT_TRUE(game.Untitled);
    EXPECT_EQ(view.text, "");
}

// Lets the process write files only up to a size, as a full disk does, for one scope.
class TFileSizeLimit {
  public:
    explicit TFileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);  // a failed write, not the end of the run
        rlimit limit = old_;
        // Only the soft limit is lowered. The hard limit stays, so an ordinary process may raise
        // the soft one again in the destructor.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit() {
        // The limit goes first and the signal handler second. The other way round, a write in
        // between could still meet the low limit with the signal no longer ignored.
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

  private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

// Each case saves a short game, plays on and makes the second save fail. The first file must
// survive whole, which a save that began by truncating it could not manage.
TEST_F(GameControlTest, AFailedSaveKeepsTheSavedGameByteForByte) {
    struct Case {
        const char* name;
        const char* file;
        std::function<bool()> before;  // false: cannot be set up here
    };
    const Case cases[] = {
        {"a full disk", "full.qrl", [] { return true; }},
        {"a full disk, PDN", "full.pdn", [] { return true; }},
        {"a read-only folder", "locked/game.qrl",
         [this] {
             // Root writes there all the same.
             if (geteuid() == 0) return false;
             std::error_code error;
             // Reading and entering the folder stay allowed, creating a file does not. The
             // existing file could still be written in place, so the expected refusal shows that a
             // save needs to create something in the folder.
             fs::permissions(dir + "/locked", fs::perms::owner_read | fs::perms::owner_exec, error);
             return !error;
         }},
    };
    fs::create_directory(dir + "/locked");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.NewGame();
        PlayMoves(2);
        const std::string path = Path(c.file);
        ASSERT_TRUE(game.SaveFile(path));
        ASSERT_FALSE(game.Changed);
        const std::string saved = ReadAll(path);
        ASSERT_FALSE(saved.empty());
        const std::string folder = fs::path(path).parent_path().string();
        // Taken after the good save and before the failing one, so a temporary file left behind
        // would show up as an extra name.
        const std::vector<std::string> names = Entries(folder);
        // Makes the new game much longer than the saved one, so that it cannot fit under the limit
        // set below.
        PlayMoves(30);
        view.text.clear();
        view.fileErrors.clear();
        if (!c.before()) continue;
        {
            // The limit is half the size of the saved file: with 200 bytes saved, writing stops at
            // 100. The folder case gets no limit, so that the permission alone refuses it. The
            // inner block ends the limit before the checks.
            const TFileSizeLimit limit(std::string(c.name).find("full") != std::string::npos
                                           ? rlim_t(saved.size() / 2)
                                           : RLIM_INFINITY);
            EXPECT_FALSE(game.SaveFile(path));
        }
        fs::permissions(dir + "/locked", fs::perms::owner_all);
        EXPECT_EQ(view.fileErrors, std::vector<std::string>{"Unable to save file"});
        EXPECT_EQ(ReadAll(path), saved);
        // Nothing is left beside it.
        EXPECT_EQ(Entries(folder), names);
        EXPECT_TRUE(game.Changed);
        EXPECT_EQ(view.text, "");
        game.Changed = false;
    }
}

// Writing to /dev/null would succeed and lose the game without a word, so the kind of the target
// has to be looked at, not just the result of the write.
TEST_F(GameControlTest, AFolderOrDeviceChosenForSavingIsRefused) {
    fs::create_directory(Path("folder.qrl"));
    for (const std::string& path : {Path("folder.qrl"), std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        view.fileErrors.clear();
        // One more move in each round, so that Changed is true for a reason and the refusal can be
        // seen to leave it so.
        PlayMoves(1);
        EXPECT_FALSE(game.SaveFile(path));
        EXPECT_EQ(view.fileErrors, std::vector<std::string>{"Unable to save file"});
        EXPECT_TRUE(game.Changed);
        EXPECT_TRUE(game.Untitled);
    }
    // The folder must still be there and not have been replaced by a file of its name.
    EXPECT_TRUE(fs::is_directory(Path("folder.qrl")));
}

// A FIFO would block the window until a writer came, a device might never end, a folder is
// no game: each is answered as a file that cannot be opened.
TEST_F(GameControlTest, AFifoDeviceOrFolderChosenForOpeningIsRefused) {
    ASSERT_EQ(::mkfifo(Path("pipe.qrl").c_str(), 0600), 0);
    fs::create_directory(Path("folder.qrl"));
    // Lets a reader blocked on the FIFO go, so that a failure shows as one and not as a hang.
    std::atomic<bool> done{false};
    // With O_NONBLOCK, opening a FIFO for writing fails while nobody reads it, so the thread
    // normally just tries again every 20 ms. If OpenFile did block as a reader, the open would
    // succeed, and closing it at once would give that reader an end of file.
    std::thread writer([&] {
        while (!done) {
            const int fd = ::open(Path("pipe.qrl").c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(fd >= 0 ? 1 : 20));
        }
    });
    for (const std::string& path :
         {Path("pipe.qrl"), Path("folder.qrl"), std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        view.fileErrors.clear();
        EXPECT_FALSE(game.OpenFile(path));
        EXPECT_EQ(view.fileErrors, std::vector<std::string>{"Unable to open file"});
    }
    // Has to be set before the join, because the writer's loop ends on nothing else.
    done = true;
    writer.join();
}

// A PDN file saved without a change is the file again, byte for byte, whatever its blank text
// and line ends. A game given other moves loses the tags of how its old moves ended, and a tag
// of two lines stays one tag.
TEST_F(GameControlTest, APdnFileSavedUntouchedIsTheSameAndAnEditedGameDropsItsOldEnd) {
    // The first game holds what is easily lost in a rewrite: a byte order mark, CRLF line ends, a
    // tag value broken over two lines, and three tags that depend on how the moves ended. The text
    // stops right after the result, so that the second game can be appended as a separate string.
    const std::string first =
        "\xEF\xBB\xBF[Event \"Open\"]\r\n[Site \"Town\\\nHall\"]\r\n[Black \"Smith\"]\r\n"
        "[Result \"1-0\"]\r\n[Termination \"White resigned\"]\r\n[PlyCount \"2\"]\r\n\r\n"
        "1. 11-15 23-19 1-0";
    const std::string rest = "\r\n\r\n[Event \"Open\"]\r\n[Round \"2\"]\r\n\r\n1. 9-13 *\r\n\r\n";
    // The other two files begin with blank lines or with a game that has no tags, and have games
    // that follow without a blank line or with several. A save that laid the text out afresh would
    // change them.
    const std::string files[] = {
        first + rest,
        "\n\n[Event \"a\"]\n1. 11-15 *\n\n\n1. 9-13 *",
        "1. 11-15 *\n[Event \"b\"]\n1. 10-14\n\n[Event \"c\"]\n1. 9-13 22-18 {x}\n\n\n",
    };
    const std::string path = Path("games.pdn");
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        std::ofstream(path, std::ios::binary) << file;
        ASSERT_TRUE(game.OpenFile(path));
        ASSERT_TRUE(game.SaveFile(path));
        EXPECT_EQ(ReadAll(path), file);
    }

    // The first game, chosen by the view, one move longer: its line is unfinished.
    std::ofstream(path, std::ios::binary) << first + rest;
    ASSERT_TRUE(game.OpenFile(path));
    // Two moves are loaded, so the one played next is the third, and the 1-0 in the file no longer
    // describes the game.
    ASSERT_EQ(GameRecord.moveCount, 2);
    PlayMoves(1);
    ASSERT_TRUE(game.SaveFile(path));
    const std::string saved = ReadAll(path);
    // The mark at the start of the file is kept, but the first tag line now ends in LF alone: the
    // edited game is written anew.
    EXPECT_EQ(saved.rfind("\xEF\xBB\xBF[Event \"Open\"]\n", 0), 0u) << saved;
    // Without this check a file shorter than the untouched part would make the subtraction below
    // wrap around.
    ASSERT_GT(saved.size(), rest.size());
    // The second game was not edited, so its bytes, CRLF included, must follow the rewritten first
    // game unchanged.
    EXPECT_EQ(saved.substr(saved.size() - rest.size()), rest) << saved;
    const std::vector<TPdnGame> games = ReadPdnGames(saved);
    ASSERT_EQ(games.size(), 2u) << saved;
    ASSERT_EQ(games[0].error, "");
    EXPECT_EQ(games[0].moves.size(), 3u);
    // Result is set to "*" and not dropped, while Termination and PlyCount go altogether; a null
    // pointer from Tag means that the tag is absent.
    EXPECT_EQ(*games[0].Tag("Result"), "*");
    EXPECT_EQ(games[0].result, "*");
    EXPECT_EQ(games[0].Tag("Termination"), nullptr);
    EXPECT_EQ(games[0].Tag("PlyCount"), nullptr);
    // The backslash and line end in the file are read as one line break inside the value, and this
    // must still hold after the rewrite.
    EXPECT_EQ(*games[0].Tag("Site"), "Town\nHall");
    EXPECT_EQ(*games[0].Tag("Black"), "Smith");
    EXPECT_EQ(*games[1].Tag("Round"), "2");
}

TEST_F(GameControlTest, AGamePlayedAfterLeavingSetupModeSavesAndReopensAsPlayed) {
    PlayMoves(3);  // White to move
    game.Changed = false;
    // Going into setup mode and out again makes the position on the board the first one, even
    // without an edit. The three moves before it are dropped, and the save below reports 4 moves,
    // not 7.
    game.ToggleSetupMode();
    game.ToggleSetupMode();  // no edit
    PlayMoves(4);
    const std::vector<int> played = Board(GameStatus.Board);
    const TPlayer side = GameStatus.Turn;
    const std::string path = Path("after-setup.qrl");
    ASSERT_TRUE(game.SaveFile(path));
    EXPECT_EQ(view.text, "game saved ~ 4 moves");

    game.NewGame();
    EXPECT_TRUE(game.OpenFile(path));
    // No box and no notice: the reader found the file consistent, which it would not be if the
    // record still began at the old first position.
    EXPECT_TRUE(headless::ShownBoxes().empty());
    EXPECT_TRUE(view.notices.empty());
    EXPECT_EQ(GameRecord.moveCount, 4);
    EXPECT_EQ(Board(GameStatus.Board), played);
    EXPECT_EQ(GameStatus.Turn, side);
}

TEST_F(GameControlTest, SavingInSetupModeSavesThePositionOnTheBoard) {
    PlayMoves(3);
    game.Changed = false;
    // The record still has its three moves here, but what counts in setup mode is the board. The
    // file must therefore hold 0 moves, the position after the third move and White to move.
    game.ToggleSetupMode();  // no edit yet
    const std::vector<int> shown = Board(GameStatus.Board);
    ASSERT_TRUE(game.SaveFile(Path("setup.qrl")));
    EXPECT_EQ(view.text, "game saved ~ 0 moves");
    // Saving must not end setup mode as a side effect.
    EXPECT_TRUE(GameStatus.SetupMode);
    game.NewGame();
    EXPECT_TRUE(game.OpenFile(Path("setup.qrl")));
    EXPECT_EQ(Board(GameStatus.Board), shown);
    EXPECT_EQ(GameStatus.Turn, WHITE);
}

// The human's move.

TEST_F(GameControlTest, AHumanMoveIsGivenAsASquarePairOrAsTheWholeMove) {
    // Black's man on 33 can take either white man; the end square tells which.
    const TestBoard board{{33, BMAN}, {28, WMAN}, {29, WMAN}, {11, WMAN}, {35, BMAN}};
    // Black moves towards lower numbers, by 4 or 5 a step. From 33 it can jump 28 and land on 23,
    // or jump 29 and land on 25. The list in played holds the start, the square jumped and the
    // landing square, and a whole move passed in ends with 0.
    const struct Case {
        const char* what;
        int playMode;
        std::function<bool(TGameControl&)> play;
        std::vector<int> played;  // empty: refused
    } cases[] = {
        {"pair", NormalPlay, [](TGameControl& g) { return g.PlayHumanMove(33, 25); }, {33, 29, 25}},
        {"the other end",
         TwoPlayer,
         [](TGameControl& g) { return g.PlayHumanMove(33, 23); },
         {33, 28, 23}},
        {"whole move",
         TwoPlayer,
         [](TGameControl& g) {
             // The whole move names the jumped square as well; the 0 marks its end.
             const int move[] = {33, 28, 23, 0};
             return g.PlayHumanMove(move);
         },
         {33, 28, 23}},
        {"an intermediate square",
         NormalPlay,
         [](TGameControl& g) { return g.PlayHumanMove(33, 29); },
         {}},
        {"a step while a capture is compulsory",
         NormalPlay,
         [](TGameControl& g) {
             // 35 to 30 is a free step onto an empty square, refused only because the man on 33
             // has a capture.
             const int move[] = {35, 30, 0};
             return g.PlayHumanMove(move);
         },
         {}},
        {"no piece there", NormalPlay, [](TGameControl& g) { return g.PlayHumanMove(34, 30); }, {}},
        {"the other side's piece",
         NormalPlay,
         [](TGameControl& g) { return g.PlayHumanMove(28, 32); },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Show(board, BLACK);
        GameStatus.PlayMode = c.playMode;
        game.Changed = false;
        view.Clear();
        const bool played = c.play(game);
        EXPECT_EQ(played, !c.played.empty());
        // A refused move must leave no trace: board, record, turn, the Changed flag and the view
        // are as before, and the computer is not started.
        if (!played) {
            EXPECT_EQ(Board(GameStatus.Board), board.snapshot());
            EXPECT_EQ(GameRecord.moveCount, 0);
            EXPECT_EQ(GameStatus.Turn, BLACK);
            EXPECT_FALSE(game.Changed);
            EXPECT_TRUE(view.shownMoves.empty());
            EXPECT_EQ(view.computerStarts, 0);
            continue;
        }
        // Announced, shown on the position before it, applied, recorded; White to move.
        int move[8] = {};
        std::copy(c.played.begin(), c.played.end(), move);
        char moveText[32];
        EXPECT_EQ(view.text, std::string("you played ") + TMetrics.MoveToStr(move, moveText));
        EXPECT_EQ(view.shownMoves, std::vector<std::vector<int>>{c.played});
        // The view was given the move while the board still held the old position, which it needs
        // to show the piece on its way.
        EXPECT_EQ(view.boardWhenShown, board.snapshot());
        EXPECT_EQ(GameStatus.Board[c.played.front()], EMPTY);
        EXPECT_EQ(GameStatus.Board[c.played[1]], EMPTY);
        EXPECT_EQ(GameStatus.Board[c.played.back()], BMAN);
        EXPECT_EQ(Moves(GameRecord), std::vector<std::vector<int>>{c.played});
        EXPECT_EQ(GameStatus.Turn, WHITE);
        EXPECT_TRUE(game.Changed);
        // Normal play hands the turn to the computer; two players move the other side.
        EXPECT_EQ(view.computerStarts, c.playMode == NormalPlay ? 1 : 0);
        // With two players the control lists White's movable pieces right away. A 0 in the first
        // place would mean that nobody can move.
        if (c.playMode == TwoPlayer) {
            ASSERT_NE(GameStatus.PossibleStart[0], 0);
            EXPECT_EQ(GameStatus.Board[GameStatus.PossibleStart[0]], WMAN);
        }
    }
}

TEST_F(GameControlTest, OnlyPiecesThatCanMoveAreLiftedAndListTheirMovesOnly) {
    Show({{33, BMAN}, {28, WMAN}, {29, WMAN}, {35, BMAN}}, BLACK);
    // Two captures start from 33, and both are listed square by square. LiftPiece returns their
    // number, so 0 means that the piece cannot be lifted.
    EXPECT_EQ(game.LiftPiece(33), 2);
    EXPECT_EQ(MoveVector(GameStatus.PossibleMoves[0]), (std::vector<int>{33, 28, 23}));
    EXPECT_EQ(MoveVector(GameStatus.PossibleMoves[1]), (std::vector<int>{33, 29, 25}));
    EXPECT_EQ(game.LiftPiece(35), 0);  // it cannot capture
    EXPECT_EQ(game.LiftPiece(28), 0);  // not Black's
    // Runs over the border squares 18, 27 and 36 as well, so asking about a square that is not on
    // the board must be harmless.
    for (int s = 10; s <= 44; s++) EXPECT_EQ(game.IsMovable(s), s == 33) << s;
    GameStatus.Thinking = true;
    EXPECT_FALSE(game.IsMovable(33));
    GameStatus.Thinking = false;
}

TEST_F(GameControlTest, NoHumanMoveWhileTheComputerThinksOrInSetupMode) {
    // One round thinks outside setup mode, the other is in setup mode without thinking, so each
    // reason to refuse is tested alone. The move itself, 32 to 28, is legal at the start.
    for (bool thinking : {true, false}) {
        SCOPED_TRACE(thinking);
        game.NewGame();
        GameStatus.Thinking = thinking;
        GameStatus.SetupMode = !thinking;
        EXPECT_FALSE(game.PlayHumanMove(32, 28));
        EXPECT_EQ(GameRecord.moveCount, 0);
        EXPECT_EQ(Board(GameStatus.Board), StartBoard());
        GameStatus.Thinking = false;
    }
}

// The computer's move.

TEST_F(GameControlTest, TheComputersMoveIsShownAppliedAndRecordedAndSaysWhetherAutoPlayGoesOn) {
    // The result tells the caller whether to search again. It is true for auto play without a stop
    // request; the move is played and recorded in all three cases, so a stop does not lose it.
    const struct Case {
        const char* what;
        int playMode;
        bool stopRequest;
        bool goesOn;
    } cases[] = {
        {"auto play", AutoPlay, false, true},
        {"auto play stopped", AutoPlay, true, false},
        {"normal play", NormalPlay, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game.NewGame();
        view.Clear();
        GameStatus.PlayMode = c.playMode;
        GameStatus.StopRequest = c.stopRequest;
        const int move[] = {32, 28, 0};
        EXPECT_EQ(game.PlayComputerMove(move), c.goesOn);
        EXPECT_EQ(view.shownMoves, (std::vector<std::vector<int>>{{32, 28}}));
        // As with a human move, the view sees the start position first and the board changes
        // afterwards.
        EXPECT_EQ(view.boardWhenShown, StartBoard());
        EXPECT_EQ(GameStatus.Board[28], BMAN);
        EXPECT_EQ(Moves(GameRecord), (std::vector<std::vector<int>>{{32, 28}}));
        EXPECT_EQ(GameStatus.Turn, WHITE);
        EXPECT_TRUE(game.Changed);
        GameStatus.StopRequest = false;
    }
}

TEST_F(GameControlTest, WhenASideCannotMoveTheOtherIsNamedTheWinner) {
    // White moves towards higher numbers. From 37 its steps, 41 and 42, are taken by black men,
    // and the jumps over them would land on 45 and 46, beyond the last square, 44.
    const struct Case {
        TestBoard board;
        TPlayer turn;
        const char* text;
    } cases[] = {
        {{{10, WMAN}, {11, WKING}}, BLACK, "White wins"},  // Black has no pieces
        // White's man is blocked and can jump nothing.
        {{{37, WMAN}, {41, BMAN}, {42, BMAN}}, WHITE, "Black wins"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Show(c.board, c.turn);
        EXPECT_FALSE(game.ComputerCanMove());
        EXPECT_EQ(view.text, c.text);
    }
    // The move that leaves the other side without a move ends auto play with the win text.
    Show({{19, BMAN}, {15, WMAN}}, BLACK);
    GameStatus.PlayMode = AutoPlay;
    // The jump from 19 over 15 to 11 takes White's last man. Auto play without a stop would
    // otherwise go on, so the false result comes from the end of the game alone.
    const int capture[] = {19, 15, 11, 0};
    EXPECT_FALSE(game.PlayComputerMove(capture));
    EXPECT_EQ(view.text, "Black wins");
    game.EndComputerMoves();
    EXPECT_EQ(GameStatus.PlayMode, NormalPlay);
    // The list of movable pieces is made anew after the last move and is empty, because White has
    // nothing left to move.
    EXPECT_EQ(GameStatus.PossibleStart[0], 0);
}

TEST_F(GameControlTest, AWholeGameAtEasyPlaysToItsWinTextAndReplaysFromTheRecord) {
    // The thinking thread's loop, run here: both sides by the computer.
    game.SetLevel(0);
    GameStatus.PlayMode = AutoPlay;
    int move[MOVE_BUFFER_LENGTH];
    int plies = 0;
    while (game.ComputerCanMove()) {
        // A bound for a game that never ends, so that a fault shows as a failed test and not as a
        // hang.
        ASSERT_LT(plies, 400) << "the game does not end";
        game.SearchComputerMove(GameStatus.LevelTime, move);
        // Counted before the move is played, so the move that wins and leaves the loop through the
        // break is included in the total compared with the record.
        plies++;
        if (!game.PlayComputerMove(move)) break;
    }
    game.EndComputerMoves();
    EXPECT_TRUE(view.text == "White wins" || view.text == "Black wins") << view.text;
    EXPECT_EQ(GameRecord.moveCount, plies);
    EXPECT_EQ(GameStatus.PlayMode, NormalPlay);
    // Plays the record through from its first position. The board and the side to move have to
    // match the live game, so no move may be recorded differently from how it was applied.
    EXPECT_EQ(LastPosition(GameRecord), (TLastPosition{Board(GameStatus.Board), GameStatus.Turn}));
}

TEST_F(GameControlTest, ComputerGoAndAutoPlayStartTheComputerAndLeaveSetupMode) {
    for (bool autoPlay : {false, true}) {
        SCOPED_TRACE(autoPlay);
        game.NewGame();
        view.computerStarts = 0;
        game.ToggleSetupMode();
        // Chosen in setup mode, the side to move has to reach the record when that mode is left,
        // which the check of initialSide confirms.
        game.SetSideToMove(WHITE);
        if (autoPlay)
            game.SetPlayMode(AutoPlay);
        else
            game.ComputerGo();
        EXPECT_EQ(view.computerStarts, 1);
        EXPECT_FALSE(GameStatus.SetupMode);
        EXPECT_EQ(GameRecord.initialSide, WHITE);
        // Refused while it thinks.
        GameStatus.Thinking = true;
        game.ComputerGo();
        game.SetPlayMode(AutoPlay);
        // Still 1 after two more requests: while a search runs, neither command may start a second
        // one.
        EXPECT_EQ(view.computerStarts, 1);
        GameStatus.Thinking = false;
    }
}

TEST_F(GameControlTest, ForceMoveAsksForTheStopOnlyWhileAMoveIsReady) {
    // Of the four combinations only thinking with a move ready may set the request. Without a
    // ready move there would be nothing to play.
    const struct Case {
        bool thinking, moveReady, stops;
    } cases[] = {
        {false, false, false}, {false, true, false}, {true, false, false}, {true, true, true}};
    for (const Case& c : cases) {
        GameStatus.Thinking = c.thinking;
        GameStatus.MoveReady = c.moveReady;
        GameStatus.StopRequest = false;
        game.ForceMove();
        EXPECT_EQ(GameStatus.StopRequest, c.stops) << c.thinking << c.moveReady;
    }
    GameStatus.Thinking = false;
}

// Setup, levels.

TEST_F(GameControlTest, EditingASquareMakesTheEditedPositionTheFirstOne) {
    PlayMoves(2);
    game.EditSquare(28, true);  // outside setup mode: nothing
    EXPECT_EQ(GameRecord.moveCount, 2);
    game.ToggleSetupMode();
    game.ClearBoard();
    // The steps build on each other: the colour placed last and the piece already on the square
    // decide what the next click gives, so their order matters. The code is what the square holds
    // afterwards.
    const struct Step {
        int square;
        bool left;
        int code;
    } steps[] = {
        {28, true, BMAN},    // empty: a man of the last colour placed, black at first
        {28, true, BKING},   // cycles
        {28, false, WKING},  // the right button changes the colour
        {41, false, BMAN},   // right on an empty square: no white man on its crowning row
        {18, true, BORDER},  // not a square: nothing
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.square);
        const int before = GameStatus.Board[s.square];
        view.changedSquares.clear();
        game.EditSquare(s.square, s.left);
        EXPECT_EQ(GameStatus.Board[s.square], s.code);
        // After each edit the record starts from the edited board and has no moves, because the
        // old ones would not fit the new position.
        EXPECT_EQ(Board(GameRecord.initialBoard), Board(GameStatus.Board));
        EXPECT_EQ(GameRecord.moveCount, 0);
        // Only the edited square is reported as changed, and nothing at all when the click had no
        // effect, as on 18, which is border before and after.
        EXPECT_EQ(view.changedSquares,
                  before == s.code ? std::vector<int>{} : std::vector<int>{s.square});
    }
}

TEST_F(GameControlTest, ALevelOutsideTheMenuIsIgnored) {
    // The two values just outside the range, one on each side. Both must leave the level and its
    // time at the defaults, and the valid level set afterwards must still take effect.
    for (int level : {-1, LEVEL_COUNT}) {
        game.SetLevel(level);
        EXPECT_EQ(GameStatus.Level, 2);
        EXPECT_EQ(GameStatus.LevelTime, 2);
    }
    game.SetLevel(7);
    EXPECT_EQ(GameStatus.LevelTime, 36000000);
}

}  // namespace
