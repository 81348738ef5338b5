/*
 * Checks the twip conversions, system colours, variants, form window and controls of the forms
 * library, working from plain functions up to live widgets. The widget tests set positions and
 * sizes in twips and read back Qt geometry in pixels, at 96 DPI unless they say otherwise, so 15
 * twips make one pixel. Those that need a window on screen show the form, wait until it is
 * exposed, then send synthetic mouse and key events and count the handler calls. The controls are
 * locals whose parent is the fixture's form, and a nested control is declared after its container.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QTest>
#include <vector>

#include "tictactoe/forms/colors.h"
#include "tictactoe/forms/commandbutton.h"
#include "tictactoe/forms/controlarray.h"
#include "tictactoe/forms/form.h"
#include "tictactoe/forms/picturebox.h"
#include "tictactoe/forms/textbox.h"
#include "tictactoe/forms/twips.h"
#include "tictactoe/forms/values.h"

using namespace forms;

namespace {

// The result is twips * dpi / 1440, rounded to the nearest pixel with halves going away from zero:
// 2775 at 144 is 277.5 and gives 278, 855 at 120 is 71.25 and gives 71. Negative lengths mirror
// positive ones, so -8 gives -1 just as 8 gives 1. A DPI of zero or below gives 0.
TEST(Twips, ConvertToNearestPixelAtTheGivenDpi) {
    struct Case {
        int twips;
        double dpi;
        int pixels;
    };
    const Case cases[] = {
        {0, 96, 0},    {15, 96, 1},     {7, 96, 0},       {8, 96, 1},      {1440, 96, 96},
        {855, 96, 57}, {855, 120, 71},  {2775, 144, 278}, {960, 192, 128}, {-15, 96, -1},
        {-8, 96, -1},  {3585, 96, 239}, {1440, 0, 0},     {1440, -96, 0},  {1000000, 96, 66667},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TwipsToPixels(c.twips, c.dpi), c.pixels) << c.twips << " twips at " << c.dpi;
}

// This is 1440 / dpi and need not be whole, hence the 7.5 at 192. A DPI of 0 gives 0 instead of a
// division by zero.
TEST(Twips, PerPixelFollowsTheDpi) {
    EXPECT_DOUBLE_EQ(TwipsPerPixel(96), 15.0);
    EXPECT_DOUBLE_EQ(TwipsPerPixel(120), 12.0);
    EXPECT_DOUBLE_EQ(TwipsPerPixel(192), 7.5);
    EXPECT_DOUBLE_EQ(TwipsPerPixel(0), 0.0);
}

// Relies on main choosing the offscreen platform; with QT_QPA_PLATFORM already set to a real
// display, the DPI may differ.
TEST(Twips, ScreenOfTheOffscreenPlatformHas96Dpi) {
    EXPECT_DOUBLE_EQ(ScreenDpi(), 96.0);
    EXPECT_DOUBLE_EQ(TwipsPerPixel(ScreenDpi()), 15.0);
}

TEST(Colors, SystemCodesFollowTheApplicationPalette) {
    const QPalette palette = QApplication::palette();
    EXPECT_EQ(ColorFromCode(0x80000005, palette), palette.color(QPalette::Base));
    EXPECT_EQ(ColorFromCode(0x80000008, palette), palette.color(QPalette::Text));
    EXPECT_EQ(ColorFromCode(0x80000012, palette), palette.color(QPalette::ButtonText));

    // A changed copy shows that the colour comes from the palette passed in, not from the
    // application's own.
    QPalette custom = palette;
    custom.setColor(QPalette::ButtonText, Qt::magenta);
    EXPECT_EQ(ColorFromCode(SYSTEM_BUTTON_TEXT, custom), QColor(Qt::magenta));
}

// An unknown code gives a result that tests false, not some default colour. 0x00000005 fails
// although 0x80000005 is known, so the high bit is part of the code, and a plain colour value such
// as 0x00FF0000 is refused too.
TEST(Colors, UnknownCodesGiveNoColour) {
    for (ColorCode code : {0x80000000u, 0x80000063u, 0x80000105u, 0x00000005u, 0x00FF0000u})
        EXPECT_FALSE(ColorFromCode(code, QApplication::palette())) << std::hex << code;
}

TEST(Values, EmptyVariantComparesEqualToZero) {
    const Variant empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.GetKind(), Variant::Kind::Empty);
    EXPECT_TRUE(empty == 0);
    EXPECT_TRUE(0 == empty);
    EXPECT_FALSE(empty == 1000);
    EXPECT_EQ(empty.ToInt32(), 0);
}

TEST(Values, VariantHoldsWholeNumbersOfBothSizes) {
    // The C++ type assigned decides the kind, so callers choose Short or Long by writing Int16 or
    // Int32. 549945 is beyond the 32767 an Int16 can hold.
    const Variant small = Int16(-1000);
    EXPECT_EQ(small.GetKind(), Variant::Kind::Short);
    EXPECT_TRUE(small == -1000);
    EXPECT_FALSE(small.IsEmpty());

    const Variant large = Int32(549945);
    EXPECT_EQ(large.GetKind(), Variant::Kind::Long);
    EXPECT_TRUE(large == 549945);
    EXPECT_FALSE(large == 0);

    // A stored zero equals 0 just as an empty variant does, so only IsEmpty or GetKind can tell
    // the two apart.
    const Variant zero = Int32(0);
    EXPECT_FALSE(zero.IsEmpty());
    EXPECT_TRUE(zero == 0);

    static_assert(sizeof(Int16) == 2 && sizeof(Int32) == 4);
}

TEST(FormWindow, ClientAreaAndCaptionFromItsSettings) {
    Form form(96);
    form.SetCaption("A form");
    // Move takes left, top, width and height. 3030 / 15 = 202 and 3585 / 15 = 239 pixels, while
    // the getters return the twips as given, without a round trip through pixels.
    form.Move(60, 450, 3030, 3585);
    EXPECT_EQ(form.GetCaption(), "A form");
    EXPECT_EQ(form.windowTitle(), "A form");
    EXPECT_EQ(form.size(), QSize(202, 239));
    EXPECT_EQ(form.GetLeft(), 60);
    EXPECT_EQ(form.GetHeight(), 3585);
    EXPECT_EQ(form.GetStartUpPosition(), StartUpPosition::SystemDefault);

    Form large(192);
    large.Move(0, 0, 3030, 3585);
    EXPECT_EQ(large.size(), QSize(404, 478));
}

// Zero and negative values count as not given and fall back to the screen's DPI.
TEST(FormWindow, DpiIsTheScreensUnlessGiven) {
    EXPECT_DOUBLE_EQ(Form().Dpi(), ScreenDpi());
    EXPECT_DOUBLE_EQ(Form(0).Dpi(), ScreenDpi());
    EXPECT_DOUBLE_EQ(Form(-5).Dpi(), ScreenDpi());
    EXPECT_DOUBLE_EQ(Form(144).Dpi(), 144.0);
    EXPECT_EQ(Form(144).ToPixels(1440), 144);
}

TEST(FormWindow, ManualStartUpPlacesTheClientAreaAtLeftAndTop) {
    Form form(96);
    // The start-up position is set before Show, which is where the window gets placed.
    form.SetStartUpPosition(StartUpPosition::Manual);
    form.Move(1500, 750, 3000, 1500);
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // geometry() leaves out the window frame, so it is the client area that must land at 1500 / 15
    // = 100 and 750 / 15 = 50.
    EXPECT_EQ(form.geometry(), QRect(100, 50, 200, 100));
}

TEST(FormWindow, CenterScreenStartUpCentresOnTheScreen) {
    Form form(96);
    form.SetStartUpPosition(StartUpPosition::CenterScreen);
    form.Move(0, 0, 3000, 1500);
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // With an even width or height no pixel is the exact middle and QRect::center() rounds, so a
    // distance of one pixel is allowed.
    EXPECT_LE((form.geometry().center() - centre).manhattanLength(), 1);
}

// A shown form holding the controls under test.
class Controls : public ::testing::Test {
  protected:
    void SetUp() override {
        form.Move(0, 0, 6000, 6000);
        form.Show();
        // A fatal failure here makes GoogleTest skip the test body, so no test sends events to a
        // window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    // As a fixture member the form outlives the controls declared in a test body. They must go
    // first, because a QWidget deletes the children it still has, and these are not on the heap.
    Form form{96};
};

TEST_F(Controls, GeometryInTwipsShowsInPixels) {
    PictureBox box(form);
    box.Move(120, 3000, 855, 495);
    EXPECT_EQ(box.geometry(), QRect(8, 200, 57, 33));
    EXPECT_EQ(box.GetLeft(), 120);
    EXPECT_EQ(box.GetTop(), 3000);
    EXPECT_EQ(box.GetWidth(), 855);
    EXPECT_EQ(box.GetHeight(), 495);
    EXPECT_EQ(box.parentWidget(), &form);

    // The second argument makes the box the container, so inner's position counts from the box's
    // corner. 960 / 15 = 64 lies beyond the box's 57 pixels of width, and the geometry is still
    // kept as set.
    PictureBox inner(form, &box);
    inner.Move(960, 0, 15, 15);
    EXPECT_EQ(inner.parentWidget(), &box);
    EXPECT_EQ(inner.geometry(), QRect(64, 0, 1, 1));
}

TEST_F(Controls, PictureBoxClicksOnlyForALeftPressAndReleaseOverIt) {
    struct Case {
        const char* what;
        Qt::MouseButton button;
        QPoint release;
        int clicks;
    };
    // The box is 57 pixels square, so (20, 20) is on it and (200, 200) is off it. The release is
    // still delivered to the box there, as Qt does for a widget that took the press, so the box
    // itself has to check the position.
    const Case cases[] = {
        {"left over the box", Qt::LeftButton, QPoint(20, 20), 1},
        {"right button", Qt::RightButton, QPoint(20, 20), 0},
        {"released off the box", Qt::LeftButton, QPoint(200, 200), 0},
    };
    PictureBox box(form);
    box.Move(0, 0, 855, 855);
    box.show();
    int clicks = 0;
    box.OnClick([&] { clicks++; });
    for (const Case& c : cases) {
        clicks = 0;
        QTest::mousePress(&box, c.button, {}, QPoint(10, 10));
        QTest::mouseRelease(&box, c.button, {}, c.release);
        EXPECT_EQ(clicks, c.clicks) << c.what;
    }
    clicks = 0;
    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

// Qt hands a mouse event that a widget ignores on to its parent, so the inner box has to keep its
// events or one click would reach both handlers. It covers pixels 10 to 66 of the outer box's 200
// in each direction.
TEST_F(Controls, ClickInsideANestedBoxIsOnlyTheInnerBoxs) {
    PictureBox outer(form);
    outer.Move(0, 0, 3000, 3000);
    PictureBox inner(form, &outer);
    inner.Move(150, 150, 855, 855);
    outer.show();
    int outerClicks = 0, innerClicks = 0;
    outer.OnClick([&] { outerClicks++; });
    inner.OnClick([&] { innerClicks++; });

    QTest::mouseClick(&inner, Qt::LeftButton);
    EXPECT_EQ(innerClicks, 1);
    EXPECT_EQ(outerClicks, 0);

    QTest::mouseClick(&outer, Qt::LeftButton, {}, QPoint(150, 150));  // beside the inner box
    EXPECT_EQ(innerClicks, 1);
    EXPECT_EQ(outerClicks, 1);
}

TEST_F(Controls, DoubleClickRaisesOneClick) {
    PictureBox box(form);
    box.Move(0, 0, 855, 855);
    box.show();
    int clicks = 0;
    box.OnClick([&] { clicks++; });
    // What the window system sends for a double-click: press, release, double-click, release.
    const QPoint at(5, 5);
    QTest::mousePress(&box, Qt::LeftButton, {}, at);
    QTest::mouseRelease(&box, Qt::LeftButton, {}, at);
    // The second press of a double-click arrives as this event instead of a press. QWidget's
    // default handler treats it as a press, which would make the release after it count as a
    // second click.
    QMouseEvent second(QEvent::MouseButtonDblClick, QPointF(at), box.mapToGlobal(QPointF(at)),
                       Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&box, &second);
    QTest::mouseRelease(&box, Qt::LeftButton, {}, at);
    EXPECT_EQ(clicks, 1);
    // An ordinary click afterwards counts again, so the double-click leaves no state behind that
    // blocks later ones.
    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
}

TEST_F(Controls, PictureBoxShowsItsPictureOnItsBackColour) {
    QPixmap red(10, 10);
    red.fill(Qt::red);
    PictureBox box(form);
    box.Move(0, 0, 855, 855);
    // Without a border the 10 by 10 picture covers pixels 0 to 9, so (10, 10) is the first
    // diagonal pixel of the back colour and (56, 56) the last of the 57 pixel box.
    box.SetBorderStyle(BorderStyle::None);
    ASSERT_TRUE(box.SetBackColor(SYSTEM_WINDOW));
    ASSERT_TRUE(box.SetForeColor(SYSTEM_WINDOW_TEXT));
    box.SetPicture(Picture(red));
    box.show();

    const QColor window = QApplication::palette().color(QPalette::Base);
    EXPECT_EQ(box.GetBackColor(), window);
    EXPECT_EQ(box.GetForeColor(), QApplication::palette().color(QPalette::Text));
    QImage shown = box.grab().toImage();
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(9, 9), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(10, 10), window);
    EXPECT_EQ(shown.pixelColor(56, 56), window);

    // A single border is drawn in the fore colour and the picture starts inside it.
    box.SetBorderStyle(BorderStyle::FixedSingle);
    // A grab is a snapshot, so it is taken again after each change. The one pixel border moves the
    // picture to pixels 1 to 10, which leaves (11, 11) to the back colour.
    shown = box.grab().toImage();
    EXPECT_EQ(shown.pixelColor(0, 0), box.GetForeColor());
    EXPECT_EQ(shown.pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(11, 11), window);

    box.SetPicture(Picture());
    EXPECT_TRUE(box.GetPicture().IsNone());
    shown = box.grab().toImage();
    EXPECT_EQ(shown.pixelColor(5, 5), window);
}

// Pictures compare equal when one was handed on from the other, and two empty ones are equal as
// well. A box without a picture differs from one that has one.
TEST_F(Controls, PictureHandedOnIsTheSamePicture) {
    QPixmap pixmap(4, 4);
    pixmap.fill(Qt::blue);
    PictureBox a(form), b(form);
    a.SetPicture(Picture(pixmap));
    EXPECT_FALSE(b.GetPicture() == a.GetPicture());
    b.SetPicture(a.GetPicture());
    EXPECT_TRUE(b.GetPicture() == a.GetPicture());
    EXPECT_TRUE(Picture() == Picture());
}

TEST_F(Controls, UnknownColourCodeLeavesTheColour) {
    PictureBox box(form);
    // Starts from a known colour, so that the two refused codes, which return false, can be seen
    // to change nothing.
    ASSERT_TRUE(box.SetBackColor(SYSTEM_BUTTON_TEXT));
    EXPECT_FALSE(box.SetBackColor(0x80000063));
    EXPECT_FALSE(box.SetForeColor(0x12));
    EXPECT_EQ(box.GetBackColor(), QApplication::palette().color(QPalette::ButtonText));
}

TEST_F(Controls, CommandButtonRaisesClickWithItsCaption) {
    CommandButton button(form);
    button.Move(120, 3000, 855, 495);
    button.SetCaption("New Game");
    button.show();
    int clicks = 0;
    button.OnClick([&] { clicks++; });
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button.GetCaption(), "New Game");
    EXPECT_EQ(button.text(), "New Game");
}

TEST_F(Controls, TextBoxHoldsTextSetOrTyped) {
    TextBox text(form);
    text.Move(360, 3720, 2055, 285);
    text.SetText("Text1");
    EXPECT_EQ(text.GetText(), "Text1");
    text.show();
    text.setFocus();
    // Clearing first makes the typed characters the whole text.
    text.SetText("");
    QTest::keyClicks(&text, "42");
    EXPECT_EQ(text.GetText(), "42");
}

TEST_F(Controls, ControlArrayHandsTheIndexToOneHandler) {
    ControlArray<PictureBox> boxes;
    // Load adds a control at the next index, from 0, and returns it for further settings. The
    // boxes stand 900 twips or 60 pixels apart and are 57 wide, so they do not overlap.
    for (int i = 0; i < 3; i++) boxes.Load(form).Move(900 * i, 0, 855, 855);
    EXPECT_EQ(boxes.Count(), 3);
    std::vector<int> clicked;
    boxes.OnClick([&](Int16 index) { clicked.push_back(index); });
    // Out of order and with 2 repeated, so the index must come from the box clicked and not from a
    // count of clicks.
    for (int i : {2, 0, 1, 2}) {
        boxes(i).show();
        QTest::mouseClick(&boxes(i), Qt::LeftButton);
    }
    EXPECT_EQ(clicked, (std::vector<int>{2, 0, 1, 2}));
    EXPECT_EQ(boxes(1).geometry(), QRect(60, 0, 57, 57));
    EXPECT_EQ(boxes(2).parentWidget(), &form);

    ControlArray<CommandButton> buttons;
    buttons.Load(form);
    buttons.Load(form).show();
    clicked.clear();
    buttons.OnClick([&](Int16 index) { clicked.push_back(index); });
    QTest::mouseClick(&buttons(1), Qt::LeftButton);
    EXPECT_EQ(clicked, (std::vector<int>{1}));
}

TEST_F(Controls, ControlArrayRefusesAnIndexOutsideIt) {
    // The threadsafe style runs the test program anew for the dying child instead of carrying on
    // from a bare fork, which is unreliable once the process has other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ControlArray<PictureBox> boxes;
    boxes.Load(form);
    // With one control loaded the valid range is 0 to 0. An index outside it, negative ones
    // included, ends the program with a message naming the index.
    EXPECT_DEATH(boxes(1), "control array index 1 outside 0 to 0");
    EXPECT_DEATH(boxes(-1), "control array index -1 outside");
}

}  // namespace
