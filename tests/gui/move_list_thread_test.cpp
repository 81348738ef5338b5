// The move list and the last move's mark with the computer's moves, which its thread hands to
// the window's; a choice in the list while the computer thinks goes nowhere.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>
#include <string>
#include <vector>

#include "gui/accessibility.h"
#include "gui/command_ids.h"
#include "platform/application.h"
#include "platform/backbuffer.h"
#include "platform/panels.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/thinking_thread.h"

namespace {

class MoveListThreadTest : public ThreadQuorlTest {
  protected:
    MoveListThreadTest() : ThreadQuorlTest(2) {}
    TListPanel& Panel() { return *Window().MoveList; }
    // The squares that show the mark's colour somewhere.
    std::vector<int> Marked() {
        const QImage image = Window().BackBuffer()->Snapshot();
        std::vector<int> out;
        const QRgb mark = Driver.MarkColor.Rgb() & 0xffffff;
        for (int s = 10; s <= 44; s++) {
            if (!IsPlayableSquare(s)) continue;
            bool found = false;
            for (int y = 0; y < Driver.SquareSize && !found; y++)
                for (int x = 0; x < Driver.SquareSize && !found; x++)
                    found = (image.pixel(Driver.SquareX[s] + x, Driver.SquareY[s] + y) &
                             0xffffff) == mark;
            if (found) out.push_back(s);
        }
        return out;
    }
};

TEST_F(MoveListThreadTest, TheComputersMovesComeIntoTheListAndAreMarked) {
    ASSERT_TRUE(Frame().Dispatch(CM_OPTIONSLEVEL0));
    ASSERT_TRUE(Frame().Dispatch(CM_ACTIONCOMPUTERGO));
    ASSERT_TRUE(Idle());
    ASSERT_EQ(GameRecord.moveCount, 1);
    ASSERT_EQ(Panel().Items().size(), 2u);
    EXPECT_EQ(Panel().Items()[1].text.rfind("1. ", 0), 0u) << Panel().Items()[1].text;
    EXPECT_EQ(Panel().Marked(), 1);
    const int* move = GameRecord.head->next->move;
    int last = 0;
    while (move[last + 1] != 0) last++;
    std::vector<int> squares = {move[0], move[last]};
    std::sort(squares.begin(), squares.end());
    EXPECT_EQ(Marked(), squares);
}

TEST_F(MoveListThreadTest, AChoiceWhileTheComputerThinksIsRefusedAndSaid) {
    ASSERT_TRUE(Frame().Dispatch(CM_OPTIONSLEVEL0));
    ASSERT_TRUE(Frame().Dispatch(CM_ACTIONCOMPUTERGO));
    ASSERT_TRUE(Idle());
    ASSERT_TRUE(Frame().Dispatch(CM_OPTIONSLEVEL7));  // thinks until Force Move
    ASSERT_TRUE(Frame().Dispatch(CM_ACTIONCOMPUTERGO));
    ASSERT_TRUE(ServeUntil([] { return GameStatus.Thinking && GameStatus.MoveReady.load(); }));
    QListWidget* list = Panel().List();
    list->doItemsLayout();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(LastAnnouncement(), "the computer is thinking");
    EXPECT_EQ(GameRecord.position, 1);
    // A request made as the search begins is lost: it is made until the move is played.
    ASSERT_TRUE(ServeUntil([&] {
        if (GameStatus.Thinking && GameStatus.MoveReady) Frame().Dispatch(CM_ACTIONFORCEMOVE);
        return !GameStatus.Thinking;
    }));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(GameRecord.position, 2);
    EXPECT_EQ(Panel().Items().size(), 3u);
    EXPECT_EQ(Panel().Marked(), 2);
}

}  // namespace
