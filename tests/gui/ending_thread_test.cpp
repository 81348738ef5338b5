// The computer at the end of a drawn game: Auto Play of two kings stops at the draw, and
// Computer Go in a drawn game plays nothing.
#include <gtest/gtest.h>

#include <string>

#include "core/notation.h"
#include "gui/command_ids.h"
#include "gui/game_control.h"
#include "platform/gadgets.h"
#include "tests/gui/gui_fixture.h"

namespace {

class EndingThreadTest : public QuorlTest {
  protected:
    void SetUp() override {
        QuorlTest::SetUp();
        AnimationPausePercent = 0;
    }
    void TearDown() override {
        AnimationPausePercent = 100;
        QuorlTest::TearDown();
    }
};

TEST_F(EndingThreadTest, AutoPlayOfTwoKingsEndsInADrawAndComputerGoThenPlaysNothing) {
    GameControl.SetLevel(0);
    Show(TestBoard{{InternalSquare(30), WKING}, {InternalSquare(3), BKING}}, BLACK);
    ASSERT_TRUE(Frame().Dispatch(CM_MOVESAUTOPLAY));
    ASSERT_TRUE(ServeUntil([] { return !GameStatus.Thinking; }, 120000));
    const std::string text = StatusBar->GetText();
    EXPECT_EQ(text.rfind("drawn: ", 0), 0u) << text;
    EXPECT_TRUE(IsDraw(GameControl.Ending()));
    EXPECT_EQ(GameStatus.PlayMode, NormalPlay);
    EXPECT_EQ(LastAnnouncement(), text);

    // Asked again, the computer says so and plays nothing.
    const int moves = GameRecord.moveCount;
    StatusBar->SetText("");
    ASSERT_TRUE(Frame().Dispatch(CM_ACTIONCOMPUTERGO));
    ASSERT_TRUE(ServeUntil([] { return !GameStatus.Thinking && !StatusBar->GetText().empty(); }));
    EXPECT_EQ(StatusBar->GetText(), text);
    EXPECT_EQ(GameRecord.moveCount, moves);
}

}  // namespace
