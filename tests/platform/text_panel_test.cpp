// A panel of text lines beside the client window, a dialog's edit controls given and read
// back, and the frame's title set: on real widgets and events.
#include "platform/text_panel.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "tests/platform/test_app.h"

namespace {

class TTextPanelApp : public TTestApp {
  public:
    // The panel needs the frame that the base call creates, so this order must stay.
    void InitMainWindow() override {
        TTestApp::InitMainWindow();
        panel = new TTextPanel(frame, "Notes");
        frame->Insert(*panel);
    }
    TTextPanel* panel = nullptr;
};

class TextPanelTest : public ShownAppTest<TTextPanelApp> {
  protected:
    TTextPanel& Panel() { return *app->panel; }
    // Leaves out hidden labels, because the panel keeps those it has no line for. isHidden looks
    // at the label's own state and doesn't depend on whether its window is on the screen.
    std::vector<std::string> Shown() {
        std::vector<std::string> lines;
        for (QLabel* label : Panel().Widget()->widget()->findChildren<QLabel*>())
            if (!label->isHidden()) lines.push_back(label->text().toStdString());
        return lines;
    }
    std::string Name(QObject* object) {
        return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Name).toStdString();
    }
};

TEST_F(TextPanelTest, ItsLinesAreLabelsInOrderNamedAsTheyReadAndReachedByTab) {
    EXPECT_EQ(Panel().GetTitle(), "Notes");
    EXPECT_EQ(Name(Panel().Widget()->widget()), "Notes");
    Panel().SetLines({"one", "two", "three"});
    EXPECT_EQ(Shown(), (std::vector<std::string>{"one", "two", "three"}));
    // Kept across the later SetLines calls, to show that the same label object comes back and not
    // a new one.
    QLabel* second = Panel().Line(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Name(second), "two");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(second)->role(), QAccessible::StaticText);
    EXPECT_TRUE(second->focusPolicy() & Qt::TabFocus);

    // Fewer lines hide the rest; more reuse them; a line anew is named anew.
    Panel().SetLines({"a"});
    EXPECT_EQ(Shown(), std::vector<std::string>{"a"});
    // With one line set, the second label still exists but is hidden, and asking for it by index
    // gives null.
    EXPECT_EQ(Panel().Line(1), nullptr);
    Panel().SetLines({"a", "b", "c", "d"});
    EXPECT_EQ(Shown(), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(Panel().Line(1), second);
    EXPECT_EQ(Name(second), "b");
    EXPECT_EQ(Panel().Lines().size(), 4u);
}

TEST_F(TextPanelTest, TheFramesTitleIsSetAsGiven) {
    // The dash lies outside ASCII, so this also shows that such a character survives being set and
    // read back.
    app->frame->SetCaption("A title \u2014 with more");
    EXPECT_EQ(app->frame->GetCaption(), "A title \u2014 with more");
}

TEST_F(TextPanelTest, ADialogsEditsShowTheTextsGivenAndGiveBackWhatIsTypedAfterOk) {
    // Takes away the answerer that fails on any dialog, so that Execute shows the real one. The
    // fixture's TearDown puts it back.
    platform_testing::AnswerDialogs(nullptr);
    TDialog dialog(app->window, 2002);
    dialog.SetItemText(60, "Ann");
    dialog.SetItemText(61, "x");
    // Has to be set up before Execute, which does not return until the dialog closes. The timer
    // fires inside the dialog's own event loop, when it is the active modal widget.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        // The widgets are found by object name, which is the control's id in decimal: 60 is this
        // edit and 1 the button that ends the dialog with IDOK.
        auto* name = d->findChild<QLineEdit*>("60");
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), "Ann");
        // The static just before names the edit; its mnemonic reaches it.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(name)->text(QAccessible::Name), "Name");
        name->setFocus();
        // Moves the cursor behind the text without selecting it, so the typed "e Lee" is added to
        // "Ann" and gives "Anne Lee".
        name->end(false);
        QTest::keyClicks(name, "e Lee");
        QTest::mouseClick(d->findChild<QPushButton*>("1"), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.Execute(), IDOK);
    EXPECT_EQ(dialog.GetItemText(60), "Anne Lee");
    EXPECT_EQ(dialog.GetItemText(61), "x");
    // An id the dialog doesn't have gives an empty text.
    EXPECT_EQ(dialog.GetItemText(99), "");

    // Cancelled, the texts stay those given.
    QTimer::singleShot(0, [] {
        // The same dialog object runs a second time. The typed "yz" reaches the edit, but Escape
        // ends with IDCANCEL, so the text read back is still the "x" from before.
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        QTest::keyClicks(d->findChild<QLineEdit*>("61"), "yz");
        QTest::keyClick(d, Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.Execute(), IDCANCEL);
    EXPECT_EQ(dialog.GetItemText(61), "x");
}

}  // namespace
