// Panels beside the client window, and the list panel's items, keys and clicks, on real widgets.
#include "platform/panels.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QDockWidget>
#include <QListWidget>
#include <QMainWindow>
#include <QTest>
#include <vector>

#include "tests/platform/test_app.h"

namespace {

// The test program with a list panel right of its window.
class TPanelApp : public TTestApp {
  public:
    // The base call comes first because it creates the frame, which the panel takes as its parent
    // and is then inserted into. Before it has run, frame is still null.
    void InitMainWindow() override {
        TTestApp::InitMainWindow();
        panel = new TListPanel(frame, "Things");
        // Each choice adds its index at the back, so a test can compare the whole sequence and
        // also notice a choice reported twice.
        panel->OnChoose = [this](int index) { chosen.push_back(index); };
        frame->Insert(*panel);
    }
    TListPanel* panel = nullptr;
    std::vector<int> chosen;
};

class PanelTest : public ShownAppTest<TPanelApp> {
  protected:
    // Usable only once the program has started, since panel is null until InitMainWindow has run.
    TListPanel& Panel() { return *app->panel; }
    QListWidget* List() { return Panel().List(); }
    QWidget* Client() { return app->window->Widget(); }
    // Lays the list out at once, as a paint would.
    QRect ItemRect(int i) {
        // Qt may put off laying out changed items, and the rectangles read on the next line would
        // then be out of date.
        List()->doItemsLayout();
        return List()->visualItemRect(List()->item(i));
    }
    void Key(Qt::Key key) { QTest::keyClick(List(), key); }
};

// Each item holds its shown text, its spoken text and whether it takes a line alone. Item 3 has an
// empty spoken text, so its shown text is what gets read. Item 4 is narrow but has no neighbour,
// because the wide item 3 ends the line before it.
const std::vector<TListItem> kItems = {
    {"Start", "start", true},
    {"1. 11-15", "1, black 11-15"},
    {"23-19", "1, white 23-19"},
    {"2. 9-14 {a comment long enough to wrap onto a second line of the panel}", "", true},
    {"2... 22-17", "2, white 22-17"},
};

TEST_F(PanelTest, APanelStandsRightOfTheClientAndGivesItsRoomBackWhenHidden) {
    QDockWidget* dock = Panel().Widget();
    EXPECT_EQ(app->frame->Widget()->dockWidgetArea(dock), Qt::RightDockWidgetArea);
    EXPECT_EQ(Panel().GetTitle(), "Things");
    EXPECT_EQ(dock->features(), QDockWidget::NoDockWidgetFeatures);
    EXPECT_TRUE(Panel().IsShown());
    EXPECT_GE(dock->geometry().left(), Client()->geometry().right());
    // The frame was widened by the panel: the client has its usual width.
    EXPECT_GE(Client()->width(), 590);

    // Measured before hiding, so the same number serves twice: the client must grow beyond it when
    // the panel goes and return to exactly it when the panel comes back. Both waits serve events,
    // as the new layout need not be in place when Show returns.
    const int width = Client()->width();
    Panel().Show(false);
    EXPECT_FALSE(Panel().IsShown());
    ASSERT_TRUE(ServeUntil([&] { return Client()->width() > width; }));
    Panel().Show(true);
    EXPECT_TRUE(Panel().IsShown());
    ASSERT_TRUE(ServeUntil([&] { return Client()->width() == width; }));
}

TEST_F(PanelTest, NarrowItemsStandTwoToALineAndWideOnesAlone) {
    Panel().SetItems(kItems);
    ASSERT_EQ(List()->count(), 5);
    const QRect start = ItemRect(0), black = ItemRect(1), white = ItemRect(2), wide = ItemRect(3),
                alone = ItemRect(4);
    EXPECT_LT(start.bottom(), black.top());
    EXPECT_EQ(black.top(), white.top());  // one line
    EXPECT_LT(black.left(), white.left());
    EXPECT_GT(wide.top(), black.bottom());
    EXPECT_GT(wide.height(), black.height());  // the comment wraps
    EXPECT_GT(alone.top(), wide.bottom());
    EXPECT_EQ(alone.left(), black.left());

    // The same items again change nothing; a changed one is redone in its place.
    List()->setCurrentRow(2, QItemSelectionModel::NoUpdate);
    Panel().SetItems(kItems);
    EXPECT_EQ(Panel().Current(), 2);
    // Keeps items 0 to 2 and changes the text of item 2, which is also the current row. The
    // shorter list must drop rows 3 and 4 yet leave the focus on 2.
    std::vector<TListItem> fewer(kItems.begin(), kItems.begin() + 3);
    fewer[2].text = "24-19";
    Panel().SetItems(fewer);
    EXPECT_EQ(List()->count(), 3);
    EXPECT_EQ(List()->item(2)->text(), "24-19");
    EXPECT_EQ(Panel().Current(), 2);
}

TEST_F(PanelTest, TheListIsAnAccessibleListOfItemsReadAsSpoken) {
    Panel().SetItems(kItems);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(List());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), "Things");
    ASSERT_EQ(list->childCount(), 5);
    const char* said[] = {"start", "1, black 11-15", "1, white 23-19",
                          "2. 9-14 {a comment long enough to wrap onto a second line of the panel}",
                          "2, white 22-17"};
    for (int i = 0; i < 5; i++) {
        QAccessibleInterface* item = list->child(i);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->role(), QAccessible::ListItem) << i;
        EXPECT_EQ(item->text(QAccessible::Name).toStdString(), said[i]) << i;
    }
    // The mark reaches assistive tools as the selected state, and it must be on the marked item
    // and not on its neighbour.
    Panel().Mark(2);
    EXPECT_TRUE(list->child(2)->state().selected);
    EXPECT_FALSE(list->child(1)->state().selected);
}

TEST_F(PanelTest, ArrowsMoveTheFocusAloneEnterSpaceAndAClickChoose) {
    Panel().SetItems(kItems);
    // Marking also makes the row current, so the walk begins at 4: Up gives 3, Left 2, Right 3 and
    // Down 4. Left and Right step by one item just as Up and Down do.
    Panel().Mark(4);
    List()->setFocus();
    EXPECT_EQ(Panel().Current(), 4);
    Key(Qt::Key_Up);
    EXPECT_EQ(Panel().Current(), 3);
    Key(Qt::Key_Left);
    EXPECT_EQ(Panel().Current(), 2);
    Key(Qt::Key_Right);
    Key(Qt::Key_Down);
    EXPECT_EQ(Panel().Current(), 4);
    Key(Qt::Key_Down);  // stays on the last
    EXPECT_EQ(Panel().Current(), 4);
    // Two steps up from 4 put the focus on 2, while the mark stays on 4. Return then chooses 2, Up
    // moves to 1, and Space and Enter each choose 1, which gives 2, 1, 1.
    Key(Qt::Key_Up);
    Key(Qt::Key_Up);
    // Only the program moves the mark.
    EXPECT_EQ(Panel().Marked(), 4);
    EXPECT_EQ(List()->selectedItems(), QList<QListWidgetItem*>{List()->item(4)});
    EXPECT_TRUE(app->chosen.empty());
    Key(Qt::Key_Return);
    Key(Qt::Key_Up);
    Key(Qt::Key_Space);
    Key(Qt::Key_Enter);
    EXPECT_EQ(app->chosen, (std::vector<int>{2, 1, 1}));

    app->chosen.clear();
    // Item rectangles are in viewport coordinates, and the viewport is the widget that receives
    // the list's mouse events, so the click is sent there and not to the list itself.
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, ItemRect(3).center());
    EXPECT_EQ(app->chosen, std::vector<int>{3});
    EXPECT_EQ(Panel().Marked(), 4);

    // An index of -1 takes the mark away. Marking 1 afterwards moves the focus with it and makes
    // that item bold, while item 4, marked before, must be plain again.
    Panel().Mark(-1);
    EXPECT_TRUE(List()->selectedItems().isEmpty());
    Panel().Mark(1);
    EXPECT_EQ(Panel().Current(), 1);
    EXPECT_TRUE(List()->item(1)->font().bold());
    EXPECT_FALSE(List()->item(4)->font().bold());
}

}  // namespace
