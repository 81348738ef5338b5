// The computer's moves in their thread: whole games, Force Move, auto play, Computer Go, a
// thread that cannot be made, and closing the program in every phase of a search.
#include "gui/thinking.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QMainWindow>
#include <QTest>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/host.h"
#include "engine/searcher.h"
#include "gui/accessibility.h"
#include "gui/command_ids.h"
#include "platform/application.h"
#include "platform/backbuffer.h"
#include "platform/gadgets.h"
#include "platform/mailbox.h"
#include "platform/system.h"
#include "tests/gui/gui_fixture.h"
#include "tests/support/games.h"

namespace {

using Clock = std::chrono::steady_clock;

bool StartsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

// A first reading of the searcher's clock held until a stop is requested: the search is
// caught between clearing its flags and its 2-ply search.
std::atomic<int> clockReadings{0};
long ClockHeldUntilStop() {
    if (clockReadings++ == 0)
        while (!GameStatus.StopRequest) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return SteadyClockMs();
}
// The same, held until the test lets it go.
std::atomic<bool> clockReleased{false};
long ClockHeldUntilReleased() {
    if (clockReadings++ == 0)
        while (!clockReleased) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return SteadyClockMs();
}

// A thread that begins its work only once a stop has been requested, so that the request
// comes before the searcher clears its flags.
void* BodyAfterAStop(void*) {
    while (!GameStatus.StopRequest) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return thread_code(nullptr);
}
bool StartAfterAStop(void* (*)(void*), std::size_t stackSize) {
    return StartPosixThread(BodyAfterAStop, stackSize);
}
bool CannotStart(void* (*)(void*), std::size_t) {
    return false;
}

class ThinkingTest : public QuorlTest {
  protected:
    void SetUp() override {
        QuorlTest::SetUp();
        clockReadings = 0;
        clockReleased = false;
        AnimationPausePercent = 2;
        Settle();
    }
    void TearDown() override {
        app.reset();  // waits for a thread still running
        SetThreadStarter(nullptr);
        TSearcher.Host.ClockMs = SteadyClockMs;
        AnimationPausePercent = 100;
        QuorlTest::TearDown();
    }

    void Level(int id) { ASSERT_TRUE(Frame().Dispatch(id)); }
    // The thread is done and everything it handed to the window has been done too.
    bool Idle(int timeoutMs = 10000) {
        const bool done = ServeUntil([] { return !GameStatus.Thinking; }, timeoutMs);
        TApplication::PumpWaitingMessages();
        return done;
    }
    // The human plays the first legal move, with the mouse.
    void HumanMove() {
        ASSERT_GT(GameStatus.LegalMoves.NumMoves, 0);
        const int* m = GameStatus.LegalMoves.Moves[0];
        int last = 0;
        while (m[last + 1] != 0) last++;
        QTest::mousePress(Widget(), Qt::LeftButton, {}, Center(m[0]));
        if (GameStatus.MouseCursor == IDC_WHITEMAN) {
            QTest::mouseMove(Widget(), Center(m[last]));
            QTest::mouseRelease(Widget(), Qt::LeftButton, {}, Center(m[last]));
        }
    }
    std::string Text() { return StatusBar->GetText(); }
    bool Over() { return Text() == "White wins" || Text() == "Black wins"; }
};

TEST_F(ThinkingTest, AGameAtEasyInNormalPlayTheComputerAnswersEveryMoveUntilTheWinText) {
    Level(CM_OPTIONSLEVEL0);
    int moves = 0;
    while (!Over()) {
        ASSERT_LT(moves, 200) << "the game does not end";
        const int before = GameRecord.moveCount;
        HumanMove();
        ASSERT_EQ(GameRecord.moveCount, before + 1);
        ASSERT_TRUE(Idle());
        if (!Over()) {
            // The computer answered and the human is to move again.
            EXPECT_EQ(GameRecord.moveCount, before + 2);
            EXPECT_TRUE(StartsWith(Text(), "Played ")) << Text();
            EXPECT_EQ(GameStatus.Turn, BLACK);
        }
        EXPECT_EQ(GameStatus.PlayMode, NormalPlay);
        moves++;
    }
    // Nothing is left to pick up, and no computer starts.
    EXPECT_EQ(GameStatus.PossibleStart[0], 0);
    for (int s = 10; s <= 44; s++)
        if (s != 18 && s != 27 && s != 36)
            QTest::mouseClick(Widget(), Qt::LeftButton, {}, Center(s));
    EXPECT_FALSE(GameStatus.Thinking);
    EXPECT_TRUE(Window().Changed);
    // Every move of the game is recorded, and they replay to the board on screen.
    int board[BOARD_SIZE];
    TPlayer side;
    GameRecord.GoTo(GameRecord.moveCount, board, &side);
    EXPECT_EQ(Board(board), Board(GameStatus.Board));
    EXPECT_EQ(side, GameStatus.Turn);
}

TEST_F(ThinkingTest, ForceMoveDoesNothingBeforeAMoveIsReadyAndPlaysItAfter) {
    Level(CM_OPTIONSLEVEL7);
    EXPECT_FALSE(Frame().Dispatch(CM_ACTIONFORCEMOVE));  // disabled while not thinking
    TSearcher.Host.ClockMs = ClockHeldUntilReleased;
    ASSERT_TRUE(Frame().Dispatch(CM_ACTIONCOMPUTERGO));
    // Held with its flags just cleared: no move is ready yet.
    ASSERT_TRUE(ServeUntil([] { return clockReadings > 0; }));
    EXPECT_FALSE(GameStatus.MoveReady);
    EXPECT_TRUE(Frame().Dispatch(CM_ACTIONFORCEMOVE));
    EXPECT_FALSE(GameStatus.StopRequest);
    clockReleased = true;
    ASSERT_TRUE(ServeUntil([] { return GameStatus.MoveReady.load(); }));
    QTest::qWait(50);
    EXPECT_TRUE(GameStatus.Thinking);  // Infinite: it would search on
    EXPECT_TRUE(Frame().Dispatch(CM_ACTIONFORCEMOVE));
    EXPECT_TRUE(GameStatus.StopRequest);
    ASSERT_TRUE(Idle(2000));
    EXPECT_EQ(GameRecord.moveCount, 1);
    EXPECT_TRUE(StartsWith(Text(), "Played ")) << Text();
    EXPECT_EQ(GameStatus.Turn, WHITE);
}

TEST_F(ThinkingTest, ForceMoveEndsAutoPlayAfterTheMoveInNormalPlay) {
    Level(CM_OPTIONSLEVEL7);
    ASSERT_TRUE(Frame().Dispatch(CM_MOVESAUTOPLAY));
    ASSERT_TRUE(ServeUntil([] { return GameStatus.MoveReady.load(); }));
    ASSERT_TRUE(Frame().Dispatch(CM_ACTIONFORCEMOVE));
    ASSERT_TRUE(Idle(2000));
    EXPECT_EQ(GameRecord.moveCount, 1);
    EXPECT_EQ(GameStatus.PlayMode, NormalPlay);
    // The human has White now; the computer waits for its move.
    QTest::qWait(100);
    EXPECT_FALSE(GameStatus.Thinking);
    EXPECT_EQ(GameStatus.Turn, WHITE);
    ASSERT_NE(GameStatus.PossibleStart[0], 0);
    EXPECT_EQ(GameStatus.Board[GameStatus.PossibleStart[0]], WMAN);
    Frame().UpdateCommands();
    EXPECT_TRUE(Frame().IsCommandEnabled(CM_MOVESUNDO));
}

TEST_F(ThinkingTest, AWholeAutoPlayGameEndsWithItsWinTextInNormalPlay) {
    // From the start, both sides at Easy, to the end.
    Level(CM_OPTIONSLEVEL0);
    AnimationPausePercent = 0;
    ASSERT_TRUE(Frame().Dispatch(CM_MOVESAUTOPLAY));
    ASSERT_TRUE(Idle(60000));
    EXPECT_TRUE(Over()) << Text();
    EXPECT_GT(GameRecord.moveCount, 1);
    EXPECT_EQ(GameStatus.PlayMode, NormalPlay);
    int board[BOARD_SIZE];
    TPlayer side;
    GameRecord.GoTo(GameRecord.moveCount, board, &side);
    EXPECT_EQ(Board(board), Board(GameStatus.Board));
}

TEST_F(ThinkingTest, ComputerGoWhereTheSideToMoveCannotMoveShowsTheWinnerAndPlaysNothing) {
    struct Case {
        TestBoard board;
        TPlayer turn;
        const char* text;
    };
    const Case cases[] = {
        {{{10, WMAN}, {11, WKING}}, BLACK, "White wins"},  // Black has no pieces
        // White's man is blocked and can jump nothing.
        {{{37, WMAN}, {41, BMAN}, {42, BMAN}}, WHITE, "Black wins"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        GameStatus.PlayMode = TwoPlayer;
        Show(c.board, c.turn);
        ASSERT_TRUE(Frame().Dispatch(CM_ACTIONCOMPUTERGO));
        ASSERT_TRUE(Idle());
        EXPECT_EQ(Text(), c.text);
        EXPECT_EQ(GameRecord.moveCount, 0);
        EXPECT_EQ(Board(GameStatus.Board), c.board.snapshot());
        EXPECT_EQ(GameStatus.PlayMode, NormalPlay);
        EXPECT_EQ(GameStatus.Turn, c.turn);
    }
}

TEST_F(ThinkingTest, AfterComputerGoInTwoPlayerModeTheComputerAnswersByItself) {
    Level(CM_OPTIONSLEVEL0);
    ASSERT_TRUE(Frame().Dispatch(CM_MOVESTWOPLAYER));
    ASSERT_TRUE(Frame().Dispatch(CM_ACTIONCOMPUTERGO));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(GameStatus.PlayMode, NormalPlay);
    EXPECT_EQ(GameRecord.moveCount, 1);
    HumanMove();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(GameRecord.moveCount, 3);
}

TEST_F(ThinkingTest, TheComputersMoveBeepsOnlyWithSound) {
    Level(CM_OPTIONSLEVEL0);
    for (bool sound : {true, false}) {
        SCOPED_TRACE(sound);
        platform_testing::ClearRecords();
        GameStatus.SoundOn = sound;
        ASSERT_TRUE(Frame().Dispatch(CM_ACTIONCOMPUTERGO));
        ASSERT_TRUE(Idle());
        EXPECT_EQ(platform_testing::Beeps(),
                  sound ? std::vector<unsigned>{MB_ICONASTERISK} : std::vector<unsigned>{});
    }
    EXPECT_EQ(GameRecord.moveCount, 2);
}

TEST_F(ThinkingTest, AThreadThatCannotBeMadeIsReportedAndChangesNothing) {
    SetThreadStarter(CannotStart);
    platform_testing::AnswerMessageBoxes([](const platform_testing::TShownBox&) { return IDOK; });
    const std::vector<int> before = Board(GameStatus.Board);
    ASSERT_TRUE(Frame().Dispatch(CM_ACTIONCOMPUTERGO));
    const auto shown = platform_testing::ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Couldn't create thread");
    EXPECT_EQ(shown[0].caption, "Quorl");
    EXPECT_EQ(shown[0].style, unsigned(MB_OKCANCEL));
    EXPECT_FALSE(shown[0].owned);
    EXPECT_FALSE(GameStatus.Thinking);
    EXPECT_EQ(Board(GameStatus.Board), before);
    EXPECT_EQ(GameRecord.moveCount, 0);
    // The human's move in normal play is still played; only the answer is missing, and the
    // side to move can be moved by hand.
    HumanMove();
    EXPECT_EQ(GameRecord.moveCount, 1);
    EXPECT_FALSE(GameStatus.Thinking);
    EXPECT_EQ(platform_testing::ShownMessageBoxes().size(), 2u);
    ASSERT_NE(GameStatus.PossibleStart[0], 0);
    EXPECT_EQ(GameStatus.Board[GameStatus.PossibleStart[0]], WMAN);
    HumanMove();
    EXPECT_EQ(GameRecord.moveCount, 2);
}

TEST_F(ThinkingTest, WithoutABoardWindowTheComputersMoveIsStillPlayedAndRecorded) {
    Level(CM_OPTIONSLEVEL0);
    TQuorlWindow* window = MainWindowPtr;
    MainWindowPtr = nullptr;
    StartThinkingMove();
    const bool done = Idle();
    MainWindowPtr = window;
    ASSERT_TRUE(done);
    EXPECT_EQ(GameRecord.moveCount, 1);
    EXPECT_EQ(GameStatus.Turn, WHITE);
    EXPECT_EQ(LastPosition(GameRecord), (TLastPosition{Board(GameStatus.Board), GameStatus.Turn}));
}

// What the thread announces waits for the window's thread; what is still waiting when the
// window goes is dropped rather than told to a board that is gone.
TEST_F(ThinkingTest, AnAnnouncementFromTheThreadReachesTheBoardOnlyWhileItIsThere) {
    TQuorlWindow* window = &Window();
    window->Announce("from the window");
    std::thread([window] { window->Announce("from the thread"); }).join();
    EXPECT_EQ(LastAnnouncement(), "from the window");
    ASSERT_TRUE(ServeUntil([] { return LastAnnouncement() == "from the thread"; }));

    std::thread([window] { window->Announce("too late"); }).join();
    app.reset();
    ASSERT_EQ(MainWindowPtr, nullptr);
    mailbox::Collect();
    EXPECT_EQ(LastAnnouncement(), "from the thread");
}

TEST_F(ThinkingTest, TheWindowDrawsTheComputersMoveStepByStepWhileTheThreadPauses) {
    Level(CM_OPTIONSLEVEL0);
    AnimationPausePercent = 100;
    ASSERT_TRUE(Frame().Dispatch(CM_ACTIONCOMPUTERGO));
    // The step is on screen while the board still holds the position before the move.
    int from = 0;
    ASSERT_TRUE(ServeUntil([&] {
        if (!StartsWith(Text(), "Played ")) return false;
        for (int s = 32; s <= 35; s++) {
            const int x = Driver.SquareX[s] + Driver.SquareSize / 2;
            const int y = Driver.SquareY[s] + Driver.SquareSize / 2;
            if (GameStatus.Board[s] == BMAN &&
                Window().BackBuffer()->Pixel(x, y) == Driver.DarkSquareColor) {
                from = s;
                return true;
            }
        }
        return false;
    }));
    EXPECT_TRUE(GameStatus.Thinking);
    // Painting goes on meanwhile.
    Window().Invalidate(true);
    Widget()->repaint();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(GameStatus.Board[from], EMPTY);
    EXPECT_EQ(GameRecord.moveCount, 1);
}

// Closing while the computer thinks ends the search at once, whatever its phase; its move is
// still played and recorded.
// A second in the normal build; the sanitizers slow everything down several times over.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr auto kCloseLimit = std::chrono::seconds(5);
#else
constexpr auto kCloseLimit = std::chrono::seconds(1);
#endif

enum class Phase { BeforeTheFlagsAreCleared, InTheTwoPlySearch, InAnIteration, InTheAnimation };
enum class Close { CloseBox, Exit };

class CloseWhileThinkingTest : public ThinkingTest,
                               public testing::WithParamInterface<std::tuple<Phase, Close>> {};

TEST_P(CloseWhileThinkingTest, EndsWithinASecond) {
    const auto [phase, close] = GetParam();
    switch (phase) {
        case Phase::BeforeTheFlagsAreCleared:
            Level(CM_OPTIONSLEVEL7);
            SetThreadStarter(StartAfterAStop);
            ASSERT_TRUE(Frame().Dispatch(CM_ACTIONCOMPUTERGO));
            break;
        case Phase::InTheTwoPlySearch:
            Level(CM_OPTIONSLEVEL7);
            TSearcher.Host.ClockMs = ClockHeldUntilStop;
            ASSERT_TRUE(Frame().Dispatch(CM_ACTIONCOMPUTERGO));
            ASSERT_TRUE(ServeUntil([] { return clockReadings > 0; }));
            break;
        case Phase::InAnIteration:
            Level(CM_OPTIONSLEVEL7);
            ASSERT_TRUE(Frame().Dispatch(CM_ACTIONCOMPUTERGO));
            ASSERT_TRUE(ServeUntil([] { return GameStatus.MoveReady.load(); }));
            QTest::qWait(100);
            break;
        case Phase::InTheAnimation:
            Level(CM_OPTIONSLEVEL0);
            AnimationPausePercent = 100;
            ASSERT_TRUE(Frame().Dispatch(CM_MOVESAUTOPLAY));
            ASSERT_TRUE(ServeUntil([this] { return StartsWith(Text(), "Played "); }));
            break;
    }
    ASSERT_TRUE(GameStatus.Thinking);
    // The computer's move changes the game: the close box asks about it once the thread is
    // done; Exit asks nothing.
    platform_testing::AnswerMessageBoxes([](const platform_testing::TShownBox&) { return IDNO; });
    const auto start = Clock::now();
    if (close == Close::CloseBox) {
        EXPECT_TRUE(Frame().CloseWindow());
    } else {
        ASSERT_TRUE(Frame().Dispatch(CM_FILEEXIT));
        app.reset();  // the end of the program
    }
    const auto took = Clock::now() - start;
    EXPECT_LT(took, kCloseLimit)
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    EXPECT_FALSE(GameStatus.Thinking);
    EXPECT_GE(GameRecord.moveCount, 1);
    const auto shown = platform_testing::ShownMessageBoxes();
    if (close == Close::CloseBox) {
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, "Do you wish to save it?");
    } else {
        EXPECT_TRUE(shown.empty());
    }
}

// Closing a changed game while the computer thinks: its search is stopped and its move played
// and recorded, as Force Move would, and only then is the question asked.
enum class Answer { Cancel, No, YesSaved, YesDialogCancelled };
struct CloseCase {
    const char* name;
    Answer answer;
    bool closes;
    bool saved;
};
void PrintTo(const CloseCase& c, std::ostream* os) {
    *os << c.name;
}

class CloseAChangedGameWhileThinkingTest : public ThinkingTest,
                                           public testing::WithParamInterface<CloseCase> {};

TEST_P(CloseAChangedGameWhileThinkingTest, AsksOnceTheMoveIsPlayed) {
    const CloseCase& c = GetParam();
    // One name per case: CTest runs them side by side.
    const std::string path = testing::TempDir() + "close_while_thinking." + c.name + ".qrl";
    std::remove(path.c_str());
    bool thinkingWhenAsked = true;
    int movesWhenAsked = -1;
    platform_testing::AnswerMessageBoxes([&](const platform_testing::TShownBox&) {
        thinkingWhenAsked = GameStatus.Thinking;
        movesWhenAsked = GameRecord.moveCount;
        return c.answer == Answer::Cancel ? IDCANCEL : c.answer == Answer::No ? IDNO : IDYES;
    });
    platform_testing::AnswerFileDialogs(
        [&](const platform_testing::TFileDialogShown&) -> std::optional<std::string> {
            if (c.answer == Answer::YesSaved) return path;
            return std::nullopt;
        });
    Level(CM_OPTIONSLEVEL7);
    HumanMove();
    ASSERT_TRUE(GameStatus.Thinking);
    ASSERT_TRUE(ServeUntil([] { return GameStatus.MoveReady.load(); }));

    EXPECT_EQ(Frame().CloseWindow(), c.closes);
    EXPECT_FALSE(GameStatus.Thinking);
    const auto shown = platform_testing::ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Do you wish to save it?");
    EXPECT_FALSE(thinkingWhenAsked);
    EXPECT_EQ(movesWhenAsked, 2);
    EXPECT_EQ(Frame().Widget()->isVisible(), !c.closes);
    EXPECT_EQ(std::ifstream(path).good(), c.saved);
    std::remove(path.c_str());
    if (c.closes) return;

    // The game goes on after the computer's move: the human is to move, in normal play, the
    // record replays to the board on screen, and the computer answers the next move.
    TApplication::PumpWaitingMessages();
    EXPECT_EQ(GameStatus.Turn, BLACK);
    EXPECT_EQ(GameStatus.PlayMode, NormalPlay);
    EXPECT_FALSE(GameStatus.StopRequest);
    EXPECT_TRUE(Window().Changed);
    EXPECT_EQ(LastPosition(GameRecord), (TLastPosition{Board(GameStatus.Board), GameStatus.Turn}));
    Level(CM_OPTIONSLEVEL0);
    HumanMove();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(GameRecord.moveCount, 4);
}

const CloseCase kCloseCases[] = {
    {"CancelKeepsTheGameGoing", Answer::Cancel, false, false},
    {"NoClosesWithoutSaving", Answer::No, true, false},
    {"YesSavesThenCloses", Answer::YesSaved, true, true},
    {"YesWithTheDialogCancelledKeepsTheGameGoing", Answer::YesDialogCancelled, false, false},
};
INSTANTIATE_TEST_SUITE_P(EveryAnswer, CloseAChangedGameWhileThinkingTest,
                         testing::ValuesIn(kCloseCases),
                         [](const testing::TestParamInfo<CloseCase>& test) {
                             return std::string(test.param.name);
                         });

INSTANTIATE_TEST_SUITE_P(
    EveryPhase, CloseWhileThinkingTest,
    testing::Combine(testing::Values(Phase::BeforeTheFlagsAreCleared, Phase::InTheTwoPlySearch,
                                     Phase::InAnIteration, Phase::InTheAnimation),
                     testing::Values(Close::CloseBox, Close::Exit)));

}  // namespace
