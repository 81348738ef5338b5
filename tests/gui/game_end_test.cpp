// How a game of quorl ends, without its window: the draws of the rules and the databases from
// set-up positions, resignations and draw offers, and the result they give a PDN file.
#include "gui/game_end.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/fen.h"
#include "core/movegen.h"
#include "core/movetext.h"
#include "egdb/probe.h"
#include "gui/game_control.h"
#include "platform/headless.h"
#include "record/draw_rules.h"
#include "record/game.h"
#include "tests/egdb/built.h"
#include "tests/support/boards.h"
#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;

// What the window would show and answer.
class TEndView : public TGameView {
  public:
    void ShowText(const char* t) override { texts.push_back(t); }
    void StartComputer() override { computerStarts++; }
    bool AskDraw(TPlayer offering) override {
        offers.push_back(offering);
        return acceptDraw;
    }
    std::string Last() const { return texts.empty() ? "" : texts.back(); }
    bool Shown(const std::string& t) const {
        return std::find(texts.begin(), texts.end(), t) != texts.end();
    }

    std::vector<std::string> texts;
    int computerStarts = 0;
    std::vector<TPlayer> offers;
    bool acceptDraw = false;
};

class GameEndTest : public testing::Test {
  protected:
    GameEndTest() : game(status, record) {
        game.SetView(&view);
        record.InitGame(status.Board, BLACK);
        headless::Reset();
        char name[] = "/tmp/game_end_test.XXXXXX";
        dir = ::mkdtemp(name) ? name : "/nonexistent";
    }
    ~GameEndTest() override {
        EgdbInstall(nullptr);
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // The position on screen and in the record, as after leaving setup mode.
    void Start(const char* fen, int mode) {
        TPosition p;
        std::string error;
        ASSERT_TRUE(ParseFen(fen, p, error, TPieceLimit::Any)) << fen << ": " << error;
        status.PlayMode = mode;
        status.SetupMode = true;
        CopyBoard(status.Board, p.Board);
        status.Turn = p.Turn;
        game.ToggleSetupMode();
        ASSERT_FALSE(status.SetupMode);
        view.texts.clear();
    }
    // The human's move by its text; false when it is not played.
    bool Play(const std::string& text) {
        static TMoveList list;
        TMoveGenerator.MakeMoveList(status.Board, status.Turn, &list);
        int* move = nullptr;
        if (MatchMove(text, list, &move) != TMoveMatch::Found) return false;
        int copy[POSSIBLE_MOVE_LENGTH];
        CopyMove(copy, move);
        return game.PlayHumanMove(copy);
    }
    void PlayAll(const std::vector<std::string>& moves) {
        for (const std::string& m : moves) ASSERT_TRUE(Play(m)) << m;
    }
    // The computer's move as the thinking thread makes it, at level Easy.
    void ComputerMoves() {
        ASSERT_TRUE(game.ComputerCanMove());
        int move[POSSIBLE_MOVE_LENGTH];
        game.SearchComputerMove(0, move);
        game.PlayComputerMove(move);
        game.EndComputerMoves();
    }
    // Nothing of the side to move can be lifted, by the mouse (PossibleStart) or the keys.
    void ExpectNoPieceMovable() {
        EXPECT_EQ(status.PossibleStart[0], 0);
        for (int s = 10; s <= 44; s++) EXPECT_FALSE(game.IsMovable(s)) << s;
    }
    std::string SavedPdn() {
        const std::string path = dir + "/game.pdn";
        EXPECT_TRUE(game.SaveFile(path));
        return ReadAll(path);
    }

    Status_Of_The_Game status;
    Game record;
    TEndView view;
    TGameControl game;
    std::string dir;
};

const std::vector<std::string> SHUFFLE = {"4-8", "29-25", "8-4", "25-29"};

// Draws of the rules.

TEST_F(GameEndTest, TheThirdRepetitionEndsATwoPlayerGameAndUndoTakesItBack) {
    Start("B:WK29:BK4", TwoPlayer);
    PlayAll(SHUFFLE);
    PlayAll({"4-8", "29-25", "8-4"});
    EXPECT_EQ(game.Ending(), TEnding::None);
    EXPECT_TRUE(game.CanResignOrOfferDraw());
    ASSERT_TRUE(Play("25-29"));
    EXPECT_EQ(game.Ending(), TEnding::Repetition);
    EXPECT_EQ(view.Last(), "drawn: repetition");
    ExpectNoPieceMovable();
    EXPECT_FALSE(Play("4-8"));
    EXPECT_EQ(record.moveCount, 8);
    EXPECT_FALSE(game.CanResignOrOfferDraw());
    EXPECT_EQ(view.computerStarts, 0);

    // A step back is a position of the game that goes on; the step forward ends it again.
    game.Undo();
    EXPECT_EQ(game.Ending(), TEnding::None);
    EXPECT_TRUE(game.IsMovable(status.PossibleStart[0]));
    game.Redo();
    EXPECT_EQ(game.Ending(), TEnding::Repetition);
    ExpectNoPieceMovable();
    // Another move after the step back is another game: it goes on.
    game.Undo();
    ASSERT_TRUE(Play("25-22"));
    EXPECT_EQ(game.Ending(), TEnding::None);
    EXPECT_EQ(game.RecordEnding(), TEnding::None);
}

TEST_F(GameEndTest, InNormalPlayTheComputerDoesNotAnswerTheMoveThatDraws) {
    Start("B:WK29:BK4", NormalPlay);
    // The human plays both sides after undoing, as normal play allows; each move but the
    // last hands the turn to the computer.
    PlayAll(SHUFFLE);
    PlayAll({"4-8", "29-25", "8-4", "25-29"});
    EXPECT_EQ(game.Ending(), TEnding::Repetition);
    EXPECT_EQ(view.computerStarts, 7);
    // Asked to move anyway, the computer says the game is drawn and plays nothing.
    view.texts.clear();
    EXPECT_FALSE(game.ComputerCanMove());
    EXPECT_EQ(view.Last(), "drawn: repetition");
}

// Quiet king moves, never to a position for the third time, with no capture for either side
// on the way: a depth-first search from the position.
bool FindQuietWalk(TPosition now, int plies, std::vector<TPosition>& seen,
                   std::vector<std::vector<int>>& walk) {
    if (plies == 0) return true;
    TMoveList list, reply;
    TMoveGenerator.MakeMoveList(now.Board, now.Turn, &list);
    if (list.IsCapture) return false;
    // The list points into the generator, which the next listing overwrites; each copy keeps
    // its terminating 0.
    std::vector<std::vector<int>> moves;
    for (int i = 0; i < list.NumMoves; i++) {
        moves.push_back(MoveVector(list.Moves[i]));
        moves.back().push_back(0);
    }
    for (const std::vector<int>& m : moves) {
        TPosition next = now;
        next.Play(m.data());
        int times = 0;
        for (const TPosition& p : seen) times += SamePosition(p, next);
        TMoveGenerator.MakeMoveList(next.Board, next.Turn, &reply);
        if (times >= 2 || reply.IsCapture || reply.NumMoves == 0) continue;
        seen.push_back(next);
        walk.push_back(m);
        if (FindQuietWalk(next, plies - 1, seen, walk)) return true;
        seen.pop_back();
        walk.pop_back();
    }
    return false;
}

TEST_F(GameEndTest, FortyMovesOfKingsEachEndTheGame) {
    Start("B:WK32,K31:BK1,K2", TwoPlayer);
    TPosition start;
    start.Set(status.Board, status.Turn);
    std::vector<TPosition> seen{start};
    std::vector<std::vector<int>> walk;
    ASSERT_TRUE(FindQuietWalk(start, QUIET_PLIES_TO_DRAW, seen, walk));
    for (int i = 0; i < QUIET_PLIES_TO_DRAW - 1; i++) {
        ASSERT_TRUE(game.PlayHumanMove(walk[size_t(i)].data())) << i;
        ASSERT_EQ(game.Ending(), TEnding::None) << i;
    }
    ASSERT_TRUE(game.PlayHumanMove(walk.back().data()));
    EXPECT_EQ(game.Ending(), TEnding::FortyMoves);
    EXPECT_EQ(view.Last(), "drawn: forty moves");
    ExpectNoPieceMovable();
    const std::string pdn = SavedPdn();
    EXPECT_NE(pdn.find("[Result \"1/2-1/2\"]"), std::string::npos) << pdn;
    EXPECT_NE(pdn.find("[Termination \"forty moves each without a man move or a capture\"]"),
              std::string::npos)
        << pdn;
}

TEST_F(GameEndTest, AManMoveOrACaptureOnTheWayStartsTheCountAgain) {
    // The position comes back only after a man's step: no earlier one counts.
    Start("B:WK29,21:BK4,12", TwoPlayer);
    PlayAll(SHUFFLE);
    PlayAll({"12-16"});
    PlayAll({"29-25", "4-8", "25-29", "8-4", "29-25", "4-8", "25-29"});
    EXPECT_EQ(game.Ending(), TEnding::None);
    PlayAll({"8-4"});
    EXPECT_EQ(game.Ending(), TEnding::Repetition);
}

// The databases' draw.

class GameEndDatabaseTest : public GameEndTest {
  protected:
    void SetUp() override {
        const std::string folder = TBuiltDatabases::Folder(2);
        std::vector<std::string> problems;
        ASSERT_EQ(EgdbInstall(folder, problems), 2) << folder;
    }
};

TEST_F(GameEndDatabaseTest, OnlyKingsLeftInADrawTheDatabasesKnowEndTheGame) {
    // A man against a king goes on, whatever the databases say of it; crowned, it is two kings.
    Start("W:W5:BK32", TwoPlayer);
    EXPECT_EQ(game.Ending(), TEnding::None);
    ASSERT_TRUE(Play("5-1"));
    EXPECT_EQ(game.Ending(), TEnding::Databases);
    EXPECT_EQ(view.Last(), "drawn: databases");
    ExpectNoPieceMovable();
    EXPECT_NE(SavedPdn().find("[Termination \"the databases call it a draw\"]"), std::string::npos);
}

TEST_F(GameEndDatabaseTest, APositionSetUpDrawnIsSaidSoAsSetupModeEnds) {
    Start("B:WK30:BK3", TwoPlayer);
    // Start() leaves setup mode and clears what was shown before; the draw stands.
    EXPECT_EQ(game.Ending(), TEnding::Databases);
    ExpectNoPieceMovable();
    status.SetupMode = true;
    view.texts.clear();
    game.ToggleSetupMode();
    EXPECT_EQ(view.Last(), "drawn: databases");
}

TEST_F(GameEndTest, WithoutDatabasesTwoKingsPlayOn) {
    Start("B:WK29:BK4", TwoPlayer);
    EXPECT_EQ(game.Ending(), TEnding::None);
    EXPECT_TRUE(Play("4-8"));
}

// Resignation and draw offers.

TEST_F(GameEndTest, TheSideToMoveResigns) {
    Start("B:W21,22,23:B9,10,11", TwoPlayer);
    PlayAll({"9-13", "22-18"});
    game.Changed = false;
    game.Resign();
    EXPECT_EQ(game.Ending(), TEnding::BlackResigned);
    EXPECT_EQ(view.Last(), "White wins: Black resigns");
    EXPECT_TRUE(game.Changed);
    ExpectNoPieceMovable();
    EXPECT_FALSE(game.CanResignOrOfferDraw());
    const std::string pdn = SavedPdn();
    EXPECT_NE(pdn.find("[Result \"0-1\"]"), std::string::npos) << pdn;
    EXPECT_NE(pdn.find("[Termination \"Black resigned\"]"), std::string::npos) << pdn;

    // Taken back with its move and played otherwise, the game goes on.
    game.Undo();
    EXPECT_EQ(game.Ending(), TEnding::None);
    EXPECT_FALSE(game.CanResignOrOfferDraw());  // only at the game's last move
    game.Redo();
    EXPECT_EQ(game.Ending(), TEnding::BlackResigned);
    game.Undo();
    ASSERT_TRUE(Play("23-19"));
    EXPECT_EQ(game.RecordEnding(), TEnding::None);
    game.Resign();
    EXPECT_EQ(game.Ending(), TEnding::BlackResigned);
    game.NewGame();
    EXPECT_EQ(game.Ending(), TEnding::None);
    EXPECT_TRUE(game.CanResignOrOfferDraw());
}

TEST_F(GameEndTest, InTwoPlayerModeTheOtherPlayerAnswersADrawOffer) {
    Start("B:W21,22,23:B9,10,11", TwoPlayer);
    ASSERT_TRUE(Play("9-13"));
    view.acceptDraw = false;
    EXPECT_FALSE(game.OfferDraw());
    EXPECT_EQ(view.offers, std::vector<TPlayer>{WHITE});
    EXPECT_EQ(view.Last(), "draw declined");
    EXPECT_EQ(game.Ending(), TEnding::None);
    EXPECT_TRUE(Play("22-18"));
    view.acceptDraw = true;
    EXPECT_TRUE(game.OfferDraw());
    EXPECT_EQ(view.offers.back(), BLACK);
    EXPECT_EQ(game.Ending(), TEnding::Agreed);
    EXPECT_EQ(view.Last(), "drawn: agreed");
    ExpectNoPieceMovable();
    const std::string pdn = SavedPdn();
    EXPECT_NE(pdn.find("[Result \"1/2-1/2\"]"), std::string::npos) << pdn;
    EXPECT_NE(pdn.find("[Termination \"draw agreed\"]"), std::string::npos) << pdn;
}

TEST_F(GameEndTest, TheComputerAcceptsADrawOnlyWhenItsSearchSaysItIsNoBetter) {
    const struct {
        const char* name;
        const char* fen;  // the computer to move
        bool accepted;
    } cases[] = {
        {"three kings against one", "W:WK32,K31,K30:BK1", false},
        {"one king against three", "W:WK32:BK1,K2,K3", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.fen, NormalPlay);
        ComputerMoves();
        ASSERT_EQ(status.Turn, BLACK);
        EXPECT_EQ(game.OfferDraw(), c.accepted);
        EXPECT_EQ(game.Ending(), c.accepted ? TEnding::Agreed : TEnding::None);
        EXPECT_EQ(view.Last(), c.accepted ? "drawn: agreed" : "draw declined");
        EXPECT_TRUE(view.offers.empty());
    }
}

TEST_F(GameEndTest, TheComputerDeclinesAPositionItHasNotSearched) {
    // Its last search was of another game, or of no position before this one.
    Start("W:WK32:BK1,K2,K3", NormalPlay);
    ComputerMoves();
    Start("B:WK32:BK1,K2,K3", NormalPlay);
    EXPECT_FALSE(game.OfferDraw());
    EXPECT_EQ(view.Last(), "draw declined");
}

TEST_F(GameEndDatabaseTest, TheDatabasesDecideADrawOfferTheyKnow) {
    // A white man and a black king, each side to move in turn, as the databases know them.
    int board[BOARD_SIZE];
    TPosition p;
    std::string error;
    ASSERT_TRUE(ParseFen("W:WK30:BK3", p, error));
    CopyBoard(board, p.Board);
    const TDrawOffer drawn{board, BLACK};
    EXPECT_TRUE(ComputerAcceptsDraw(drawn));  // the databases are enough
    TDrawOffer searchedBetter = drawn;
    searchedBetter.searched = true;
    searchedBetter.score = 40;
    EXPECT_FALSE(ComputerAcceptsDraw(searchedBetter));

    // A position the offering side loses: declined whatever the score.
    bool found = false;
    for (int man = 5; man <= 32 && !found; man++) {
        for (int king = 1; king <= 32 && !found; king++) {
            if (king == man) continue;
            const std::string fen = "W:W" + std::to_string(man) + ":BK" + std::to_string(king);
            ASSERT_TRUE(ParseFen(fen, p, error)) << fen;
            if (EgdbProbe(p.Board, WHITE).value != EGDB_LOSS) continue;
            found = true;
            TDrawOffer lost{p.Board, WHITE, true, -300};
            EXPECT_FALSE(ComputerAcceptsDraw(lost)) << fen;
        }
    }
    EXPECT_TRUE(found);
}

TEST(ComputerAcceptsDraw, WithoutDatabasesItsScoreDecides) {
    int board[BOARD_SIZE];
    TMoveGenerator.InitBoard(board);
    const struct {
        bool searched;
        int score;
        bool accepted;
    } cases[] = {{false, 0, false}, {true, 0, true}, {true, -150, true}, {true, 1, false}};
    for (const auto& c : cases)
        EXPECT_EQ(ComputerAcceptsDraw({board, BLACK, c.searched, c.score}), c.accepted)
            << c.searched << " " << c.score;
}

// Opening a game.

TEST_F(GameEndTest, AGameOpenedAtItsRepetitionIsOverAndToldOnceAsLoaded) {
    Start("B:WK29:BK4", TwoPlayer);
    PlayAll(SHUFFLE);
    PlayAll(SHUFFLE);
    ASSERT_EQ(game.Ending(), TEnding::Repetition);
    const std::string path = dir + "/drawn.qrl";
    ASSERT_TRUE(game.SaveFile(path));
    game.NewGame();
    view.texts.clear();
    ASSERT_TRUE(game.OpenFile(path));
    EXPECT_EQ(game.Ending(), TEnding::Repetition);
    ExpectNoPieceMovable();
    EXPECT_EQ(view.texts, std::vector<std::string>{"game loaded ~ 8 moves"});
}

// The texts of the ends.

TEST(GameEnd, EachEndIsShownSpokenAndWritten) {
    const struct {
        TEnding ending;
        const char* status;
        const char* spoken;
        const char* result;
    } cases[] = {
        {TEnding::Repetition, "drawn: repetition", "drawn: repetition", "1/2-1/2"},
        {TEnding::FortyMoves, "drawn: forty moves", "drawn: forty moves", "1/2-1/2"},
        {TEnding::Databases, "drawn: databases", "drawn: databases", "1/2-1/2"},
        {TEnding::Agreed, "drawn: agreed", "drawn: agreed", "1/2-1/2"},
        {TEnding::BlackResigned, "White wins: Black resigns", "white wins: black resigns", "0-1"},
        {TEnding::WhiteResigned, "Black wins: White resigns", "black wins: white resigns", "1-0"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(EndingStatus(c.ending), c.status);
        EXPECT_EQ(EndingSpoken(c.status), c.spoken);
        const std::vector<TPdnTag> tags = EndingTags(c.ending);
        ASSERT_EQ(tags.size(), 2u) << c.status;
        EXPECT_EQ(tags[0].name, "Result");
        EXPECT_EQ(tags[0].value, c.result);
        EXPECT_EQ(tags[1].name, "Termination");
        EXPECT_EQ(IsDraw(c.ending), std::string(c.result) == "1/2-1/2");
    }
    EXPECT_EQ(EndingSpoken("draw declined"), "draw declined");
    EXPECT_EQ(EndingSpoken("White wins"), "");
    EXPECT_EQ(EndingSpoken("drawn: something else"), "");
    EXPECT_STREQ(EndingStatus(TEnding::None), "");
    EXPECT_TRUE(EndingTags(TEnding::None).empty());
}

}  // namespace
