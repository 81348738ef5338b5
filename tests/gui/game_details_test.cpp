// A game's details and a game begun from an opening, without the window: what the game keeps,
// saves and reopens, and who the Game Details dialog seats where.
#include "gui/game_details.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/movetext.h"
#include "core/notation.h"
#include "gui/game_control.h"
#include "platform/headless.h"
#include "record/game.h"
#include "record/pdn.h"
#include "tests/gui/played_moves.h"
#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;

// Drives a game controller with no window and checks the details it holds, the files it writes and
// the game left behind by an opening. The fixture passes one status and one record to the
// controller, and the view counts or stores the calls made to it. Tests therefore compare three
// things after a step: the controller's answers, the shared status and record, and what the view
// was told. Files go to a temporary directory made for each test and removed after it.
class TDetailsView : public TGameView {
  public:
    void ShowDetails() override { detailsShown++; }
    void ShowText(const char* t) override { text = t; }
    void ShowMove(const int* move) override { shownMoves.push_back(FullMoveText(move)); }
    int detailsShown = 0;
    std::string text;
    std::vector<std::string> shownMoves;
};

class GameDetailsTest : public testing::Test {
  protected:
    GameDetailsTest() : game(GameStatus, GameRecord) {
        game.SetView(&view);
        GameRecord.InitGame(GameStatus.Board, BLACK);
        headless::Reset();
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char name[] = "/tmp/game_details_test.XXXXXX";
        dir = ::mkdtemp(name) ? name : "";
    }
    ~GameDetailsTest() override {
        // With an error_code, remove_all reports filesystem failures there and does not throw them
        // out of the destructor.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    std::string Path(const char* name) { return dir + "/" + name; }
    // Works on the status and record directly, with the controller lending only its Changed flag.
    // The view's ShowMove is not called for these moves.
    void PlayMoves(int count) { PlayListedMoves(GameStatus, GameRecord, game.Changed, count); }

    // The status and record stand before game because members are built in declaration order and
    // game's constructor is given both.
    Status_Of_The_Game GameStatus;
    Game GameRecord;
    TDetailsView view;
    TGameControl game;
    std::string dir;
};

// All six fields are filled, each with a different text, so a field lost or swapped on the way
// through a file breaks the equality.
const TGameDetails CLUB{"Club open", "Lakeside", "2027.01.05", "2", "Smith", "quorl (Easy)"};

TEST_F(GameDetailsTest, DetailsGivenAreSavedToPdnReadBackAndForgottenByANewGame) {
    EXPECT_EQ(game.Details(), TGameDetails{});
    PlayMoves(2);
    // Cleared after the moves, so that the flag found set below can only come from SetDetails.
    game.Changed = false;
    game.SetDetails(CLUB);
    EXPECT_TRUE(game.Changed);
    EXPECT_EQ(view.detailsShown, 1);
    EXPECT_EQ(game.Details(), CLUB);
    // The same again changes nothing.
    game.Changed = false;
    game.SetDetails(CLUB);
    EXPECT_FALSE(game.Changed);
    EXPECT_EQ(view.detailsShown, 1);

    const std::string path = Path("club.pdn");
    ASSERT_TRUE(game.SaveFile(path));
    const std::vector<TPdnGame> games = ReadPdnGames(ReadAll(path));
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(DetailsOfTags(games[0].tags), CLUB);
    EXPECT_EQ(games[0].moves.size(), 2u);

    game.NewGame();
    EXPECT_EQ(game.Details(), TGameDetails{});
    EXPECT_EQ(view.detailsShown, 2);
    ASSERT_TRUE(game.OpenFile(path));
    EXPECT_EQ(game.Details(), CLUB);
    EXPECT_EQ(view.detailsShown, 3);
    EXPECT_FALSE(game.Changed);
    // Saved again untouched, the file stays as it was.
    const std::string before = ReadAll(path);
    ASSERT_TRUE(game.SaveFile(path));
    EXPECT_EQ(ReadAll(path), before);
}

TEST_F(GameDetailsTest, EditedDetailsOfAGameReadKeepItsCommentsTagsAndOtherGames) {
    const std::string path = Path("games.pdn");
    // Kept apart from the first game so that its exact text can be looked for in the saved file.
    const std::string second = "[Event \"Other\"]\n\n1. 9-13 *\n";
    std::ofstream(path, std::ios::binary)
        << "[Event \"Club\"]\n[Black \"Smith\"]\n[Annotator \"x\"]\n\n"
           "1. 11-15 {a good start} 23-19 $1 *\n\n"
        << second;
    ASSERT_TRUE(game.OpenFile(path));  // the view chooses the first
    TGameDetails details = game.Details();
    EXPECT_EQ(details.event, "Club");
    EXPECT_EQ(details.black, "Smith");
    details.white = "Jones";
    details.event = "";
    game.SetDetails(details);
    ASSERT_TRUE(game.SaveFile(path));
    const std::string saved = ReadAll(path);
    const std::vector<TPdnGame> games = ReadPdnGames(saved);
    ASSERT_EQ(games.size(), 2u) << saved;
    // Every PDN game has the usual tags: one not known is written so.
    EXPECT_EQ(*games[0].Tag("Event"), "?") << saved;
    // The file read had no White tag, so this one was added by the edit. The check for null comes
    // before the dereference below.
    ASSERT_NE(games[0].Tag("White"), nullptr) << saved;
    EXPECT_EQ(*games[0].Tag("White"), "Jones");
    EXPECT_EQ(*games[0].Tag("Annotator"), "x");
    // The edited game's moves are written anew: after a comment White's move gets its number
    // again, as "1... 23-19". The game not edited keeps its text as it was.
    EXPECT_NE(saved.find("11-15 {a good start} 1... 23-19 $1 *"), std::string::npos) << saved;
    EXPECT_NE(saved.find(second), std::string::npos) << saved;
}

TEST_F(GameDetailsTest, AGameFileHasNoPlaceForDetails) {
    game.SetDetails(CLUB);
    const std::string path = Path("game.qrl");
    ASSERT_TRUE(game.SaveFile(path));
    EXPECT_EQ(game.Details(), CLUB);  // still the game's until another is begun or opened
    ASSERT_TRUE(game.OpenFile(path));
    EXPECT_EQ(game.Details(), TGameDetails{});
}

TEST_F(GameDetailsTest, TheDialogSeatsTheUserAndTheComputerAsTheyPlayed) {
    const struct {
        const char* name;
        // What was seen of the computer's play, Black first and then White. Where either flag is
        // set it outweighs the mode: the last case is TwoPlayer, yet both seats go to the
        // computer.
        TPlayersSeen seen;
        int mode;
        const char* black;
        const char* white;
    } cases[] = {
        {"normal play, no computer move yet", {}, NormalPlay, "me", "quorl (10 Seconds/Move)"},
        {"two players", {}, TwoPlayer, "me", "me"},
        {"auto play", {}, AutoPlay, "quorl (10 Seconds/Move)", "quorl (10 Seconds/Move)"},
        {"the computer took Black", {true, false}, NormalPlay, "quorl (10 Seconds/Move)", "me"},
        {"the computer played both",
         {true, true},
         TwoPlayer,
         "quorl (10 Seconds/Move)",
         "quorl (10 Seconds/Move)"},
    };
    for (const auto& c : cases) {
        // Level 3 is the one named "10 Seconds/Move" in the expected seats.
        const TGameDetails d = DefaultDetails(c.seen, c.mode, 3, "me", "2027.01.05");
        EXPECT_EQ(d.black, c.black) << c.name;
        EXPECT_EQ(d.white, c.white) << c.name;
        EXPECT_EQ(d.date, "2027.01.05") << c.name;
        // The joined text is empty only if each of the three fields is.
        EXPECT_EQ(d.event + d.site + d.round, "") << c.name;
    }
    EXPECT_EQ(ComputerPlayerName(0), "quorl (Easy)");
    EXPECT_EQ(ComputerPlayerName(1), "quorl (2 Seconds/Move)");
    EXPECT_EQ(ComputerPlayerName(7), "quorl (Infinite)");
    EXPECT_FALSE(UserName().empty());
    const std::string today = TodayPdnDate();
    EXPECT_EQ(DetailsProblem(TGameDetails{"", "", today, "", "", ""}), "") << today;
    EXPECT_EQ(today.substr(0, 2), "20");

    // The computer's own moves tell its side: here it played White's reply.
    GameStatus.Level = 0;
    // The legal moves are listed again before each move, so that Moves[0] belongs to the side
    // whose turn it is.
    GameStatus.SetPossibleStart();
    ASSERT_TRUE(game.PlayHumanMove(GameStatus.LegalMoves.Moves[0]));
    GameStatus.SetPossibleStart();
    game.PlayComputerMove(GameStatus.LegalMoves.Moves[0]);
    const TGameDetails now = game.DefaultDetailsNow();
    EXPECT_EQ(now.white, "quorl (Easy)");
    EXPECT_EQ(now.black, UserName());
}

TEST_F(GameDetailsTest, ANewGameFromAnOpeningPlaysItsMovesOutAndGoesOnFromThere) {
    PlayMoves(4);
    game.SetDetails(CLUB);
    // Both games are legal as read, even the one titled "bad"; the test spoils copies of it
    // further down.
    const std::vector<TPdnGame> openings = ReadPdnGames(
        "[Event \"Three-move opening 7\"]\n\n1. 9-13 22-18 2. 10-15 *\n\n"
        "[Event \"bad\"]\n\n1. 9-13 22-18 2. 13-17 *\n");
    ASSERT_EQ(openings.size(), 2u);
    ASSERT_TRUE(game.NewGameFrom(openings[0], "opening 7: 9-13 22-18 10-15"));
    EXPECT_EQ(view.shownMoves, (std::vector<std::string>{"9-13", "22-18", "10-15"}));
    EXPECT_EQ(view.text, "opening 7: 9-13 22-18 10-15");
    // Three and not seven: the four moves played before are gone with their game.
    EXPECT_EQ(GameRecord.moveCount, 3);
    EXPECT_EQ(GameRecord.position, 3);
    // Black made the first and third of the three moves, which leaves White to play.
    EXPECT_EQ(GameStatus.Turn, WHITE);
    EXPECT_FALSE(game.Changed);
    EXPECT_TRUE(game.Untitled);
    EXPECT_EQ(game.Details(), TGameDetails{});
    int board[BOARD_SIZE];
    TPlayer side;
    openings[0].FinalPosition(board, side);
    for (int s = 0; s < BOARD_SIZE; s++) EXPECT_EQ(GameStatus.Board[s], board[s]) << s;
    // White's men can be lifted: the game goes on.
    EXPECT_TRUE(game.IsMovable(InternalSquare(24)));

    // A game that cannot be read or holds an illegal move loses nothing.
    view.shownMoves.clear();
    PlayMoves(1);
    // Moves out of their order; a game with a reading error.
    TPdnGame swapped = openings[1];
    // Now 22-18 comes first, a White man's move with Black to play.
    std::swap(swapped.moves[0], swapped.moves[1]);
    TPdnGame unread = openings[1];
    // The moves stay legal here, so the error text alone has to make the game refused.
    unread.error = "move 3 (Black): illegal move 13-22";
    for (const TPdnGame& bad : {swapped, unread}) {
        EXPECT_FALSE(game.NewGameFrom(bad, "x"));
        EXPECT_EQ(GameRecord.moveCount, 4);  // the opening's three and one more
        EXPECT_TRUE(view.shownMoves.empty());
    }
}

}  // namespace
