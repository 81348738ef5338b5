// The board's aids on the window: square numbers and the last move's marks drawn on both
// orientations and sizes, the plain picture when they are off, and the keys of the screen
// reader that go with the move list (history, a square by its number, Invert Board).
#include "gui/board_aids.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QImage>
#include <QMainWindow>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/notation.h"
#include "gui/accessibility.h"
#include "gui/command_ids.h"
#include "platform/backbuffer.h"
#include "platform/gadgets.h"
#include "tests/gui/accessible_events.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/keyboard_support.h"

namespace {

int Sq(int publicNumber) {
    return InternalSquare(publicNumber);
}

// The digits as a reader sees them, three units wide and five high.
const char* const kDigits[10][5] = {
    {"###", "#.#", "#.#", "#.#", "###"}, {".#.", "##.", ".#.", ".#.", "###"},
    {"###", "..#", "###", "#..", "###"}, {"###", "..#", "###", "..#", "###"},
    {"#.#", "#.#", "###", "..#", "..#"}, {"###", "#..", "###", "..#", "###"},
    {"###", "#..", "###", "#.#", "###"}, {"###", "..#", "..#", "..#", "..#"},
    {"###", "#.#", "###", "#.#", "###"}, {"###", "#.#", "###", "..#", "###"},
};

// The number in units: its digits one unit apart.
std::vector<std::string> NumberRows(int number) {
    std::vector<std::string> rows(5);
    const std::string digits = std::to_string(number);
    for (size_t d = 0; d < digits.size(); d++)
        for (int r = 0; r < 5; r++)
            rows[size_t(r)] += (d > 0 ? "." : "") + std::string(kDigits[digits[d] - '0'][r]);
    return rows;
}

std::vector<std::pair<int, int>> NumberedSquares() {
    std::vector<std::pair<int, int>> out;
    for (int n = 1; n <= 32; n++) out.emplace_back(n, Sq(n));
    return out;
}

// What the bus was told: the event and its cell.
std::vector<std::pair<QAccessible::Event, int>> told;
void Record(QAccessibleEvent* event) {
    told.emplace_back(event->type(), event->child());
}

class BoardAidsTest : public AccessibleEventsTest<Record, told> {
  protected:
    QImage Picture() {
        Window().Invalidate(true);
        Widget()->repaint();
        return Window().BackBuffer()->Snapshot();
    }
    static bool Is(const QImage& image, int x, int y, TColor color) {
        return (image.pixel(x, y) & 0xffffff) == (color.Rgb() & 0xffffff);
    }
    // The pixels of the colour on the square, as (x, y) from its top left corner.
    std::set<std::pair<int, int>> Pixels(const QImage& image, int s, TColor color) {
        std::set<std::pair<int, int>> out;
        const int S = Driver.SquareSize;
        for (int y = 0; y < S; y++)
            for (int x = 0; x < S; x++)
                if (Is(image, Driver.SquareX[s] + x, Driver.SquareY[s] + y, color))
                    out.insert({x, y});
        return out;
    }
    // Every square shows its own number, whole, in its lower left quarter.
    void ExpectNumbers(const QImage& image) {
        const int S = Driver.SquareSize;
        for (auto [number, s] : NumberedSquares()) {
            SCOPED_TRACE(number);
            const auto white = Pixels(image, s, Driver.NumberColor);
            ASSERT_FALSE(white.empty());
            int left = S, top = S, right = -1, bottom = -1;
            for (auto [x, y] : white) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
            const int height = bottom - top + 1;
            ASSERT_EQ(height % 5, 0) << height;
            const int unit = height / 5;
            const std::vector<std::string> rows = NumberRows(number);
            ASSERT_EQ(right - left + 1, int(rows[0].size()) * unit);
            for (int y = top; y <= bottom; y++)
                for (int x = left; x <= right; x++)
                    EXPECT_EQ(white.count({x, y}) == 1,
                              rows[size_t((y - top) / unit)][size_t((x - left) / unit)] == '#')
                        << x << "," << y;
            EXPECT_LT(right, S / 2);
            EXPECT_GE(top, S / 2);
        }
    }
    // The squares that show the mark's colour.
    std::set<int> Marked(const QImage& image) {
        std::set<int> out;
        for (int s = 10; s <= 44; s++)
            if (IsPlayableSquare(s) && !Pixels(image, s, Driver.MarkColor).empty())
                out.insert(PublicSquare(s));
        return out;
    }
    // The board as the plain drawing object draws it, without aids.
    QImage Plain() {
        TGraphics plain;
        TMemoryDC dc(Window().ClientSize.cx, Window().ClientSize.cy, RGB(128, 128, 128));
        plain.SetScale(Window().ClientSize.cx, Window().ClientSize.cy);
        plain.DrawBoard(dc);
        return dc.Snapshot();
    }
    static bool Same(const QImage& a, const QImage& b) {
        if (a.size() != b.size()) return false;
        for (int y = 0; y < a.height(); y++)
            for (int x = 0; x < a.width(); x++)
                if ((a.pixel(x, y) & 0xffffff) != (b.pixel(x, y) & 0xffffff)) return false;
        return true;
    }
};

TEST_F(BoardAidsTest, WithoutAMoveAndNumbersOffTheBoardIsThePlainPicture) {
    Frame().UpdateCommands();
    EXPECT_TRUE(Same(Picture(), Plain()));
    EXPECT_FALSE(Driver.ShowNumbers);
    EXPECT_TRUE(Window().ShowLastMove);
    // On and off again gives the same picture back.
    ASSERT_TRUE(Frame().Dispatch(CM_VIEWSQUARENUMBERS));
    EXPECT_FALSE(Same(Picture(), Plain()));
    ASSERT_TRUE(Frame().Dispatch(CM_VIEWSQUARENUMBERS));
    EXPECT_TRUE(Same(Picture(), Plain()));
}

TEST_F(BoardAidsTest, SquareNumbersAreDrawnOnBothOrientationsAndEverySize) {
    ASSERT_TRUE(Frame().Dispatch(CM_VIEWSQUARENUMBERS));
    EXPECT_TRUE(Driver.ShowNumbers);
    ExpectNumbers(Picture());
    // Turned, 1 is at the top left.
    ASSERT_TRUE(Frame().Dispatch(CM_BOARDINVERTBOARD));
    const QImage turned = Picture();
    ExpectNumbers(turned);
    EXPECT_LT(Driver.SquareX[Sq(1)], Driver.SquareX[Sq(4)]);
    EXPECT_LT(Driver.SquareY[Sq(1)], Driver.SquareY[Sq(32)]);
    // Larger, the digits grow with the squares.
    const int S = Driver.SquareSize;
    Frame().Widget()->resize(Frame().Widget()->width() + 400, Frame().Widget()->height() + 400);
    ASSERT_TRUE(ServeUntil([&] {
        return Driver.SquareSize > S + 20 && !Window().BackBuffer()->ScreenUpdatePending();
    }));
    ExpectNumbers(Picture());
    EXPECT_GT(NumberUnit(Driver.SquareSize), NumberUnit(S));
    // An emptied square and a piece moved onto one keep their numbers.
    ASSERT_TRUE(Frame().Dispatch(CM_BOARDINVERTBOARD));
    TypeMove(Widget(), "11-15");
    ExpectNumbers(Window().BackBuffer()->Snapshot());
}

TEST_F(BoardAidsTest, TheLastMoveIsMarkedOnItsTwoSquaresAndFollowsTheRecord) {
    EXPECT_TRUE(Marked(Picture()).empty());
    TypeMove(Widget(), "11-15");
    // Drawn at once, and kept by a repaint.
    EXPECT_EQ(Marked(Window().BackBuffer()->Snapshot()), (std::set<int>{11, 15}));
    EXPECT_EQ(Marked(Picture()), (std::set<int>{11, 15}));
    TypeMove(Widget(), "22-18");
    EXPECT_EQ(Marked(Window().BackBuffer()->Snapshot()), (std::set<int>{22, 18}));
    TypeMove(Widget(), "15x22");
    EXPECT_EQ(Marked(Window().BackBuffer()->Snapshot()), (std::set<int>{15, 22}));
    // The marks stand in the corners, clear of the piece's middle and of the keyboard's frame.
    const QImage image = Picture();
    const int s = Sq(22), w = Driver.FrameWidth(), S = Driver.SquareSize;
    EXPECT_TRUE(Is(image, Driver.SquareX[s] + w, Driver.SquareY[s] + w, Driver.MarkColor));
    EXPECT_TRUE(
        Is(image, Driver.SquareX[s] + S - w - 1, Driver.SquareY[s] + S - w - 1, Driver.MarkColor));
    EXPECT_FALSE(Is(image, Driver.SquareX[s], Driver.SquareY[s] + S / 2, Driver.MarkColor));
    EXPECT_TRUE(
        Is(image, Driver.SquareX[s] + S / 2, Driver.SquareY[s] + S / 3, Driver.BlackTopColor));

    Key(Widget(), Qt::Key_PageUp);
    EXPECT_EQ(Marked(Window().BackBuffer()->Snapshot()), (std::set<int>{22, 18}));
    Key(Widget(), Qt::Key_Home);
    EXPECT_TRUE(Marked(Window().BackBuffer()->Snapshot()).empty());
    Key(Widget(), Qt::Key_End);
    ASSERT_TRUE(Frame().Dispatch(CM_BOARDINVERTBOARD));
    EXPECT_EQ(Marked(Picture()), (std::set<int>{15, 22}));
    // Off, the board is as the plain drawing has it.
    ASSERT_TRUE(Frame().Dispatch(CM_VIEWLASTMOVE));
    EXPECT_FALSE(Window().ShowLastMove);
    EXPECT_TRUE(Marked(Window().BackBuffer()->Snapshot()).empty());
    EXPECT_TRUE(Same(Picture(), Plain()));
    ASSERT_TRUE(Frame().Dispatch(CM_VIEWLASTMOVE));
    EXPECT_EQ(Marked(Window().BackBuffer()->Snapshot()), (std::set<int>{15, 22}));
    // A new game has no last move.
    platform_testing::AnswerMessageBoxes([](const platform_testing::TShownBox&) { return IDNO; });
    ASSERT_TRUE(Frame().Dispatch(CM_FILENEW));
    EXPECT_TRUE(Marked(Picture()).empty());
}

TEST_F(BoardAidsTest, TheViewItemsAreCheckedAsTheAidsStand) {
    Frame().UpdateCommands();
    struct Case {
        int id;
        bool checked;
    };
    const Case fresh[] = {
        {CM_VIEWMOVELIST, true}, {CM_VIEWSQUARENUMBERS, false}, {CM_VIEWLASTMOVE, true}};
    for (const Case& c : fresh) {
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(Frame().IsCommandEnabled(unsigned(c.id)));
        ASSERT_TRUE(Frame().Dispatch(unsigned(c.id)));
        TCommandResponse response;
        ASSERT_TRUE(Window().Find(unsigned(c.id), response));
        TCommandEnabler ce(unsigned(c.id));
        response.Enabler(ce);
        EXPECT_EQ(ce.GetCheck() == TCommandEnabler::Checked, !c.checked);
    }
}

TEST_F(BoardAidsTest, HReadsTheLastTenMovesAndGTakesTheCursorToATypedSquare) {
    Key(Widget(), Qt::Key_H);
    EXPECT_EQ(LastAnnouncement(), "no move yet");
    TypeMove(Widget(), "11-15");
    TypeMove(Widget(), "22-18");
    Key(Widget(), Qt::Key_H);
    EXPECT_EQ(LastAnnouncement(), "last 2 moves: 1, black 11-15; 1, white 22-18");

    told.clear();
    QTest::keyClicks(Widget(), "23");
    Key(Widget(), Qt::Key_G);
    EXPECT_EQ(Window().KeyCursor, Sq(23));
    EXPECT_TRUE(Window().KeyCursorShown);
    EXPECT_TRUE(Window().TypedMove.empty());
    EXPECT_EQ(StatusBar->GetText(), "");
    // The cell takes the focus, so a screen reader names it.
    const int cell = ScreenRow(Sq(23)) * 8 + ScreenColumn(Sq(23));
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), std::make_pair(QAccessible::Focus, cell));
    // On the turned board too; Enter then acts on that square.
    ASSERT_TRUE(Frame().Dispatch(CM_BOARDINVERTBOARD));
    QTest::keyClicks(Widget(), "9");
    Key(Widget(), Qt::Key_G);
    EXPECT_EQ(Window().KeyCursor, Sq(9));
    Key(Widget(), Qt::Key_Return);
    EXPECT_EQ(LastAnnouncement(), "9, black man, cannot move");  // 15 must capture
    QTest::keyClicks(Widget(), "15");
    Key(Widget(), Qt::Key_G);
    Key(Widget(), Qt::Key_Return);
    EXPECT_EQ(LastAnnouncement(), "you played 15x22, captures 18");
    QTest::keyClicks(Widget(), "9");
    Key(Widget(), Qt::Key_G);

    struct Bad {
        const char* typed;
        const char* said;
    };
    const Bad bad[] = {{"33", "not a square: 33"},
                       {"0", "not a square: 0"},
                       {"11-15", "not a square: 11-15"},
                       {"", "type a square's number, then G"}};
    for (const Bad& b : bad) {
        QTest::keyClicks(Widget(), b.typed);
        Key(Widget(), Qt::Key_G);
        EXPECT_EQ(LastAnnouncement(), b.said);
        EXPECT_EQ(StatusBar->GetText(), b.said);
        EXPECT_EQ(Window().KeyCursor, Sq(9));
        EXPECT_TRUE(Window().TypedMove.empty());
    }
}

TEST_F(BoardAidsTest, InvertBoardIsAnnouncedWithHowTheBoardNowStands) {
    ASSERT_TRUE(Frame().Dispatch(CM_BOARDINVERTBOARD));
    EXPECT_EQ(LastAnnouncement(), "board inverted, black at the top, 1 at the top left");
    EXPECT_TRUE(told.end() != std::find(told.begin(), told.end(),
                                        std::make_pair(QAccessible::DescriptionChanged, -1)));
    ASSERT_TRUE(Frame().Dispatch(CM_BOARDINVERTBOARD));
    EXPECT_EQ(LastAnnouncement(), "board upright, black at the bottom, 1 at the bottom right");
}

}  // namespace
