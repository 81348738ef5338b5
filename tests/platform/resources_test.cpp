/*
 * Feeds short texts to the parsers for menus, accelerators and dialogs and to the reader of an XPM
 * image's hot spot, and checks what they return. The three parsers share one form: they return
 * whether the text was accepted, fill a result passed by reference and set an error message.
 * Accepted texts are checked field by field, including nesting, escapes and comments. For menus
 * and accelerators the refused texts are checked against the exact message, while refused dialogs
 * and hot spots are checked only by the returned false.
 */
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MenuResource, NestsPopupsAndKeepsTextsExactly) {
    std::vector<TMenuEntry> bar;
    std::string error;
    // The backslashes are doubled for C++, so the parser sees a backslash and a t and turns them
    // into a tab. One line ends in CR LF to show that the CR does not count as a word after the
    // text.
    ASSERT_TRUE(
        resources::ParseMenu("# comment\n"
                             "popup 1 \"&One\"  # trailing comment\n"
                             "  item 2 \"&New\\tCtrl+N\"\n"
                             "  separator\n"
                             "  popup 3 \"&Sub\"\n"
                             "    item 4 \" 2 spaces # not a comment\"\n"
                             "  end\n"
                             "  item 5 \"say \\\"hi\\\" \\\\\"\r\n"
                             "  item 6 \"Six\" radio\n"
                             "end\n",
                             bar, error))
        << error;
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_EQ(bar[0].kind, TMenuEntry::Popup);
    EXPECT_EQ(bar[0].id, 1);
    EXPECT_EQ(bar[0].text, "&One");
    const auto& items = bar[0].items;
    // The first end closes only the inner popup, so the two items after it belong to the outer one
    // again. That makes five: an item, a separator, a popup and two more items.
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].text, "&New\tCtrl+N");
    EXPECT_EQ(items[0].id, 2);
    EXPECT_EQ(items[1].kind, TMenuEntry::Separator);
    EXPECT_EQ(items[2].kind, TMenuEntry::Popup);
    ASSERT_EQ(items[2].items.size(), 1u);
    // Inside quotes a # is plain text and leading spaces are kept; only a # outside them starts a
    // comment.
    EXPECT_EQ(items[2].items[0].text, " 2 spaces # not a comment");
    EXPECT_EQ(items[3].text, "say \"hi\" \\");
    EXPECT_FALSE(items[3].radio);
    EXPECT_EQ(items[4].text, "Six");
    EXPECT_TRUE(items[4].radio);
}

TEST(MenuResource, FaultsNameTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    // A popup left open is noticed only when the text runs out, so its message alone has no line
    // number. The word radio counts only without quotes: in quotes it is a second text and is
    // refused.
    const Case cases[] = {
        {"popup 1 \"A\"\n", "a popup is not closed with end"},
        {"item 2 \"A\"\n", "line 1: an item must stand in a popup"},
        {"popup 1 \"A\"\nend\nend\n", "line 3: end without a popup"},
        {"popup 1 \"A\"\n  item x \"B\"\nend\n",
         "line 2: item needs an identifier and a text in quotes"},
        {"popup 1 \"A\"\n  item 2 B\nend\n",
         "line 2: item needs an identifier and a text in quotes"},
        {"popup 1 \"A\"\n  item 2 \"B\" check\nend\n",
         "line 2: an item's text is followed by radio or nothing"},
        {"popup 1 \"A\"\n  item 2 \"B\" \"radio\"\nend\n",
         "line 2: an item's text is followed by radio or nothing"},
        {"popup 1 \"A\" radio\nend\n", "line 1: a popup ends with its text"},
        {"popup 1 \"A\n", "line 1: unterminated text"},
        {"popup 1 \"A\\q\"\n", "line 1: unknown escape \\q"},
        {"separator\n", "line 1: a separator stands alone in a popup"},
        {"menu 1 \"A\"\n", "line 1: unknown word menu"},
    };
    for (const Case& c : cases) {
        std::vector<TMenuEntry> bar;
        std::string error;
        EXPECT_FALSE(resources::ParseMenu(c.text, bar, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(AcceleratorResource, ReadsKeysModifiersAndCommands) {
    std::vector<TAccelerator> table;
    std::string error;
    // A line has three fields, and a lone - stands for no modifiers. The third line has just two
    // fields, so the whole text is refused although the first two lines are good.
    ASSERT_TRUE(resources::ParseAccelerators("N ctrl 102\nPageUp - 115\nf 123\n", table, error) ==
                false);
    EXPECT_EQ(error, "line 3: an accelerator is a key, its modifiers and a command");

    ASSERT_TRUE(resources::ParseAccelerators(
        "n ctrl 102\nPageUp - 115\nF12 ctrl+shift+alt 7\n7 alt 8\n", table, error))
        << error;
    // The same vector was passed to the refused text before, so four entries also show that
    // nothing from that call was left in front of the new ones.
    ASSERT_EQ(table.size(), 4u);
    // The key was written as a small n, so the case of a letter makes no difference.
    EXPECT_EQ(table[0].key, int(Qt::Key_N));
    EXPECT_TRUE(table[0].ctrl);
    EXPECT_FALSE(table[0].shift);
    EXPECT_EQ(table[0].command, 102);
    EXPECT_EQ(table[1].key, int(Qt::Key_PageUp));
    EXPECT_FALSE(table[1].ctrl || table[1].shift || table[1].alt);
    EXPECT_EQ(table[2].key, int(Qt::Key_F12));
    EXPECT_TRUE(table[2].ctrl && table[2].shift && table[2].alt);
    EXPECT_EQ(table[3].key, int(Qt::Key_7));

    struct Case {
        const char* text;
        const char* error;
    };
    // Qt has a key called F25, yet it is refused, so the accepted names are the parser's own
    // choice. A command of 0 is refused just like one that isn't a number.
    const Case bad[] = {
        {"Pgup - 1\n", "line 1: unknown key Pgup"},
        {"F25 - 1\n", "line 1: unknown key F25"},
        {"N control 1\n", "line 1: unknown modifier control"},
        {"N ctrl 0\n", "line 1: the command must be a positive number"},
        {"N ctrl x\n", "line 1: the command must be a positive number"},
    };
    for (const Case& c : bad) {
        EXPECT_FALSE(resources::ParseAccelerators(c.text, table, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

TEST(DialogResource, ReadsFrameCaptionFontAndControls) {
    TDialogResource d;
    std::string error;
    // The dialog line gives x, y, width and height. A control line gives kind, id, x, y, width,
    // height and text, followed by any number of style words, so the edit is 220 wide and 48 high.
    ASSERT_TRUE(
        resources::ParseDialog("dialog 21 12 277 140\n"
                               "caption \"About\"\n"
                               "font 8 \"Sans\"\n"
                               "style caption sysmenu\n"
                               "control edit 101 44 21 220 48 \"note\" readonly multiline\n"
                               "control defbutton 1 215 125 50 12 \"Ok\"\n",
                               d, error))
        << error;
    EXPECT_EQ(d.x, 21);
    EXPECT_EQ(d.cy, 140);
    EXPECT_EQ(d.caption, "About");
    EXPECT_EQ(d.fontPoints, 8);
    EXPECT_EQ(d.fontName, "Sans");
    EXPECT_EQ(d.styles, (std::vector<std::string>{"caption", "sysmenu"}));
    ASSERT_EQ(d.controls.size(), 2u);
    EXPECT_EQ(d.controls[0].kind, "edit");
    EXPECT_EQ(d.controls[0].id, 101);
    EXPECT_EQ(d.controls[0].cx, 220);
    // Has looks for a style word among those after the control's text, and gives false for one
    // that was not written.
    EXPECT_TRUE(d.controls[0].Has("multiline"));
    EXPECT_FALSE(d.controls[0].Has("border"));
    EXPECT_EQ(d.controls[1].text, "Ok");

    const char* bad[] = {
        "caption \"x\"\n",                                  // no dialog line
        "dialog 1 2 3\n",                                   // too few numbers
        "dialog 1 2 3 4\ncontrol slider 1 0 0 1 1 \"\"\n",  // unknown kind
        "dialog 1 2 3 4\ncontrol edit 1 0 0 1 \"\"\n",      // too few numbers
        "dialog 1 2 3 4\nbutton 1\n",                       // unknown word
    };
    for (const char* text : bad) EXPECT_FALSE(resources::ParseDialog(text, d, error)) << text;
}

TEST(XpmResource, HotSpotComesFromTheValuesLine) {
    // Set to -1, which the text doesn't contain, so that 15 and 7 can only have come from the
    // call.
    int x = -1, y = -1;
    // The first quoted string holds the values, and the hot spot is its fifth and sixth number.
    // With only four numbers, no string at all or a string that never closes, there is no hot spot
    // and the result is false.
    EXPECT_TRUE(
        resources::XpmHotSpot("/* XPM */\nstatic char* c[] = {\n\"32 32 2 1 15 7\",", x, y));
    EXPECT_EQ(x, 15);
    EXPECT_EQ(y, 7);
    EXPECT_FALSE(resources::XpmHotSpot("static char* c[] = {\n\"32 32 2 1\",", x, y));
    EXPECT_FALSE(resources::XpmHotSpot("no strings at all", x, y));
    EXPECT_FALSE(resources::XpmHotSpot("\"unterminated", x, y));
}

}  // namespace
