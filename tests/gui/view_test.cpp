// The game's details, a start from a three-move opening, the analysis pane and hints in the
// window: real dialogs, lists, panels and keys on the offscreen platform, and what a screen
// reader is given of them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/movetext.h"
#include "core/notation.h"
#include "gui/analysis_pane.h"
#include "gui/board_speech.h"
#include "gui/command_ids.h"
#include "gui/game_control.h"
#include "gui/game_details.h"
#include "gui/openings.h"
#include "platform/gadgets.h"
#include "platform/text_panel.h"
#include "record/pdn.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/keyboard_support.h"
#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;

// The caption while the game has no details. Once there are some, an em dash and the details
// follow it, so tests compare with this text or build on it.
const char BASE_TITLE[] = "Quorl 99 - Nov 10 1999";

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Reads the name through Qt's accessibility interface, the same way a screen reader gets it. An
// object without such an interface gives a marker text, so the comparison fails readably instead
// of dereferencing null.
std::string Name(QObject* object) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(object);
    return a ? a->text(QAccessible::Name).toStdString() : "(not accessible)";
}

// Acts on the modal dialog once it is shown, as a person would; the test goes on when it closes.
void WhenShown(std::function<void(QDialog&)> act) {
    // The zero timer cannot fire before an event loop runs, and here that is the dialog's own
    // modal loop. So this is called before the Dispatch that opens the dialog, and act has to
    // close the dialog, or that Dispatch would not return. The callback holds its own copy of act.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            ADD_FAILURE() << "no dialog shown";
            return;
        }
        act(*dialog);
    });
}

// The controls carry their identifier as object name, so the number in decimal finds the field.
// The result is null if the dialog has no line edit of that name.
QLineEdit* Field(QDialog& dialog, int id) {
    return dialog.findChild<QLineEdit*>(QString::number(id));
}

// Goes through key events rather than setText, so the field takes the text as typed input. The
// selection and Delete first remove what the dialog filled in. A missing field ends this helper
// but not its caller.
void Retype(QDialog& dialog, int id, const char* text) {
    QLineEdit* edit = Field(dialog, id);
    ASSERT_NE(edit, nullptr) << id;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// "1" is the object name of the OK button. Clicking it ends the modal loop, so callers do it last,
// after their checks and after setting their flag.
void ClickOk(QDialog& dialog) {
    auto* ok = dialog.findChild<QPushButton*>("1");
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
}

// The window with its data folder in a scratch place that holds the shipped openings.
class ViewTest : public TwoPlayerQuorlTest {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, which is why this is an array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/quorl_view_testXXXXXX";
        dir = ::mkdtemp(pattern) ? pattern : "";
        fs::create_directories(dir + "/data/quorl");
        fs::copy_file(OPENINGS_FILE, dir + "/data/quorl/three-move-openings.pdn");
        const char* old = std::getenv("XDG_DATA_HOME");
        // Copied into a string because the pointer from getenv may not outlive the setenv below.
        // An empty optional means that the variable was not set, which is different from being set
        // to an empty text.
        oldData = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
        // The base runs after the environment is changed, so whatever it starts already finds the
        // scratch data folder.
        TwoPlayerQuorlTest::SetUp();
        // With no answerer the real dialogs open, and WhenShown can work in them. A test that
        // wants a scripted choice installs its own answerer afterwards.
        platform_testing::AnswerDialogs(nullptr);
        platform_testing::AnswerChoices(nullptr);
    }
    // Takes things down in the reverse order of SetUp: first the window, then the variable, then
    // the folder, so that the window does not outlive its data.
    void TearDown() override {
        TwoPlayerQuorlTest::TearDown();
        if (oldData)
            ::setenv("XDG_DATA_HOME", oldData->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        // With an error code remove_all does not throw for a file it cannot remove, so a leftover
        // does not fail the test.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    std::string Title() { return Frame().GetCaption(); }
    // The file dialogs choose this name.
    void ChooseFile(const std::string& path) {
        // The path is captured by value because the answerer is called after this function has
        // returned. It stays installed, so a Save As and a later Open both get the same file.
        platform_testing::AnswerFileDialogs(
            [path](const platform_testing::TFileDialogShown&) { return std::optional(path); });
    }
    QDockWidget* AnalysisDock() {
        for (QDockWidget* dock : Frame().Widget()->findChildren<QDockWidget*>())
            if (dock->windowTitle() == "Analysis") return dock;
        return nullptr;
    }
    // The pane's lines as shown, top to bottom.
    std::vector<std::string> ShownLines() {
        // isHidden tells whether the label itself was hidden, not whether its dock can be seen, so
        // a closed pane still gives its lines. Without a dock or its content the list is empty.
        std::vector<std::string> lines;
        QDockWidget* dock = AnalysisDock();
        if (dock == nullptr || dock->widget() == nullptr) return lines;
        for (QLabel* label : dock->widget()->findChildren<QLabel*>())
            if (!label->isHidden()) lines.push_back(label->text().toStdString());
        return lines;
    }
    // Compares the start of the line, since what follows, such as a depth or a speed, changes with
    // the search.
    bool ShownLine(const std::string& start) {
        for (const std::string& line : ShownLines())
            if (line.rfind(start, 0) == 0) return true;
        return false;
    }
    std::string dir;
    // The value of XDG_DATA_HOME before the test, for TearDown to put back; empty if there was
    // none.
    std::optional<std::string> oldData;
};

// Game details.

TEST_F(ViewTest, TheDetailsDialogOffersTodayAndThePlayersAndItsEditsRoundTripThroughPdn) {
    EXPECT_EQ(Title(), BASE_TITLE);
    // In normal play the user is Black and the computer White.
    EXPECT_TRUE(Frame().Dispatch(CM_MOVESNORMALPLAY));
    // Set inside the callback and checked after the command. Without it, a dialog that did not
    // open would leave the checks in the callback unrun.
    bool shown = false;
    WhenShown([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Game Details");
        EXPECT_EQ(Field(d, IDC_DETAILSDATE)->text().toStdString(), TodayPdnDate());
        EXPECT_EQ(Field(d, IDC_DETAILSBLACK)->text().toStdString(), UserName());
        EXPECT_EQ(Field(d, IDC_DETAILSWHITE)->text(), "quorl (5 Seconds/Move)");
        EXPECT_EQ(Field(d, IDC_DETAILSEVENT)->text(), "");
        // Each field is named by its label for a screen reader.
        const struct {
            int id;
            const char* name;
        } names[] = {{IDC_DETAILSEVENT, "Event"}, {IDC_DETAILSSITE, "Site"},
                     {IDC_DETAILSDATE, "Date"},   {IDC_DETAILSROUND, "Round"},
                     {IDC_DETAILSBLACK, "Black"}, {IDC_DETAILSWHITE, "White"}};
        for (const auto& n : names) {
            EXPECT_EQ(Name(Field(d, n.id)), n.name);
            EXPECT_EQ(QAccessible::queryAccessibleInterface(Field(d, n.id))->role(),
                      QAccessible::EditableText);
        }
        EXPECT_EQ(Name(&d), "Game Details");
        EXPECT_EQ(QAccessible::queryAccessibleInterface(&d)->role(), QAccessible::Dialog);
        Retype(d, IDC_DETAILSEVENT, "Club open");
        // The blanks around the name are there to be trimmed: the details and the title below have
        // "Lakeside".
        Retype(d, IDC_DETAILSSITE, "  Lakeside ");
        Retype(d, IDC_DETAILSROUND, "2");
        Retype(d, IDC_DETAILSBLACK, "Smith");
        shown = true;
        ClickOk(d);
    });
    EXPECT_TRUE(Frame().Dispatch(CM_GAMEDETAILS));
    ASSERT_TRUE(shown);
    EXPECT_TRUE(Window().Changed);
    const TGameDetails details = GameControl.Details();
    EXPECT_EQ(details.site, "Lakeside");
    // The fields left alone keep what the dialog offered, so White's name and today's date appear
    // beside the four that were retyped.
    EXPECT_EQ(Title(), std::string(BASE_TITLE) +
                           " \u2014 Smith - quorl (5 Seconds/Move), Club open, "
                           "Lakeside, round 2, " +
                           TodayPdnDate());

    // Saved as PDN they are its tags; a new game forgets them and opening the file gives them
    // back, to the title and to the dialog.
    const std::string path = dir + "/club.pdn";
    ChooseFile(path);
    EXPECT_TRUE(Frame().Dispatch(CM_FILESAVEAS));
    // The file is read back with the PDN reader, so these checks concern the saved tags and not
    // the details still held in memory.
    const std::vector<TPdnGame> games = ReadPdnGames(ReadAll(path));
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(*games[0].Tag("Event"), "Club open");
    EXPECT_EQ(*games[0].Tag("Round"), "2");
    EXPECT_EQ(*games[0].Tag("Black"), "Smith");
    EXPECT_EQ(*games[0].Tag("Date"), TodayPdnDate());
    EXPECT_TRUE(Frame().Dispatch(CM_FILENEW));
    EXPECT_EQ(Title(), BASE_TITLE);
    EXPECT_EQ(GameControl.Details(), TGameDetails{});
    // Opens the same path as the save above, because ChooseFile's answerer is still in place.
    EXPECT_TRUE(Frame().Dispatch(CM_FILEOPEN));
    EXPECT_TRUE(Contains(Title(), "Smith - quorl (5 Seconds/Move), Club open")) << Title();
    shown = false;
    WhenShown([&](QDialog& d) {
        EXPECT_EQ(Field(d, IDC_DETAILSEVENT)->text(), "Club open");
        EXPECT_EQ(Field(d, IDC_DETAILSSITE)->text(), "Lakeside");
        shown = true;
        // Escape leaves without accepting, so that looking at the details does not mark the opened
        // game as changed, as checked at the end.
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    EXPECT_TRUE(Frame().Dispatch(CM_GAMEDETAILS));
    EXPECT_TRUE(shown);
    EXPECT_FALSE(Window().Changed);
}

TEST_F(ViewTest, ADateOutOfFormIsExplainedAndTheDialogComesBackWithWhatWasTyped) {
    std::vector<std::string> boxes;
    // The message is answered here and its text kept, so the test can go on to the second dialog
    // without anybody closing a box.
    platform_testing::AnswerMessageBoxes([&](const platform_testing::TShownBox& box) {
        boxes.push_back(box.caption + ": " + box.text);
        return int(IDOK);
    });
    int rounds = 0;
    // A named std::function, so that the callback can pass itself on for the second round. It
    // refers to locals of the test, which live on because Dispatch returns after both rounds.
    std::function<void(QDialog&)> act = [&](QDialog& d) {
        rounds++;
        if (rounds == 1) {
            Retype(d, IDC_DETAILSEVENT, "Club");
            Retype(d, IDC_DETAILSDATE, "5 January 2027");
            // Has to be armed before the click on OK: the second dialog opens within the same
            // Dispatch, so there is no later chance to do it.
            WhenShown(act);  // the dialog again, after the message
        } else {
            EXPECT_EQ(Field(d, IDC_DETAILSEVENT)->text(), "Club");
            EXPECT_EQ(Field(d, IDC_DETAILSDATE)->text(), "5 January 2027");
            Retype(d, IDC_DETAILSDATE, "2027.01.05");
        }
        ClickOk(d);
    };
    WhenShown(act);
    EXPECT_TRUE(Frame().Dispatch(CM_GAMEDETAILS));
    // Two rounds with one message mean that the first date was refused and the second accepted
    // without a further word.
    EXPECT_EQ(rounds, 2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(Contains(boxes[0], "Game Details: The date is written YYYY.MM.DD")) << boxes[0];
    EXPECT_EQ(GameControl.Details().date, "2027.01.05");
    EXPECT_EQ(GameControl.Details().event, "Club");
}

// A start from a three-move opening.

TEST_F(ViewTest, AnOpeningChosenByItsNumberIsPlayedOutAndTheGameGoesOnFromThere) {
    std::vector<TPdnGame> openings;
    std::string error;
    ASSERT_TRUE(LoadThreeMoveOpenings(openings, error)) << error;
    ASSERT_EQ(openings.size(), 216u);
    // Row 0 of the list is the random choice, so row n holds openings[n - 1]: the twelfth opening
    // is openings[11] here and row 12 in the dialog, and 216 openings make 217 rows.
    const TPdnGame& twelfth = openings[11];
    bool shown = false;
    WhenShown([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "New from Opening");
        auto* list = d.findChild<QListWidget*>();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 217);
        EXPECT_EQ(list->item(0)->text(), "Random opening");
        EXPECT_EQ(Name(list), "Choose a three-move opening by its number, or one at random:");
        EXPECT_EQ(QAccessible::queryAccessibleInterface(list)->role(), QAccessible::List);
        EXPECT_EQ(list->item(12)->text().toStdString(), OpeningLine(twelfth));
        // Typed, its number finds it; Enter chooses it.
        list->setFocus();
        QTest::keyClicks(list, "12");
        EXPECT_EQ(list->currentRow(), 12);
        shown = true;
        QTest::keyClick(list, Qt::Key_Return);
    });
    EXPECT_TRUE(Frame().Dispatch(CM_NEWFROMOPENING));
    ASSERT_TRUE(shown);
    // moveCount is the length of the record and position how many of its moves stand on the board;
    // Undo takes position from 3 to 2 below. Black begins, so after three moves it is White's
    // turn.
    EXPECT_EQ(GameRecord.moveCount, 3);
    EXPECT_EQ(GameRecord.position, 3);
    EXPECT_EQ(GameStatus.Turn, WHITE);
    int board[BOARD_SIZE];
    TPlayer side;
    // The expected board is worked out from the PDN game itself and compared square by square with
    // the one the window reached.
    twelfth.FinalPosition(board, side);
    for (int s = 0; s < BOARD_SIZE; s++) ASSERT_EQ(GameStatus.Board[s], board[s]) << s;
    EXPECT_EQ(StatusBar->GetText(), OpeningText(twelfth));
    EXPECT_EQ(LastAnnouncement(),
              OpeningText(twelfth) + "; " + TurnText(GameRecord, GameStatus.Turn));
    // An opening counts as a fresh game without a name, not as an edit that would have to be
    // saved.
    EXPECT_FALSE(Window().Changed);
    EXPECT_TRUE(Window().Untitled);
    // Undo goes back through the opening's moves.
    EXPECT_TRUE(Frame().Dispatch(CM_MOVESUNDO));
    EXPECT_EQ(GameRecord.position, 2);
}

TEST_F(ViewTest, ARandomOpeningIsOneOfThemAndAMissingFileIsSaidWithWhereItWasLookedFor) {
    std::vector<TPdnGame> openings;
    std::string error;
    ASSERT_TRUE(LoadThreeMoveOpenings(openings, error)) << error;
    // Answers with row 0, the random opening, so the test cannot know which one comes and looks
    // the status text up among them.
    platform_testing::AnswerChoices([](const platform_testing::TChoiceShown&) { return 0; });
    EXPECT_TRUE(Frame().Dispatch(CM_NEWFROMOPENING));
    ASSERT_EQ(GameRecord.moveCount, 3);
    int found = 0;
    for (const TPdnGame& o : openings)
        if (StatusBar->GetText() == OpeningText(o)) found++;
    // Exactly one match also shows that no other opening shares the chosen one's text.
    EXPECT_EQ(found, 1) << StatusBar->GetText();

    // The file disappears while the window is open, so the second command can succeed only by what
    // it kept and has to report the missing file instead.
    fs::remove(dir + "/data/quorl/three-move-openings.pdn");
    std::vector<std::string> boxes;
    platform_testing::AnswerMessageBoxes([&](const platform_testing::TShownBox& box) {
        boxes.push_back(box.text);
        return int(IDOK);
    });
    // Forgets the choice recorded for the first command, so that the check for no shown choices
    // speaks of the second one.
    platform_testing::ClearRecords();
    EXPECT_TRUE(Frame().Dispatch(CM_NEWFROMOPENING));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(Contains(boxes[0], "three-move-openings.pdn) were not found")) << boxes[0];
    EXPECT_TRUE(Contains(boxes[0], dir + "/data/quorl")) << boxes[0];
    EXPECT_TRUE(platform_testing::ShownChoices().empty());
    EXPECT_EQ(GameRecord.moveCount, 3);  // the game stays
}

// The analysis pane and hints.

TEST_F(ViewTest, TheAnalysisPaneIsAToggledNamedPanelThatFollowsTheSearch) {
    QDockWidget* dock = AnalysisDock();
    ASSERT_NE(dock, nullptr);
    // Hidden as the window starts, so that the board is as it always was.
    EXPECT_TRUE(dock->isHidden());
    EXPECT_TRUE(Frame().Dispatch(CM_VIEWANALYSIS));
    EXPECT_FALSE(dock->isHidden());
    EXPECT_EQ(Name(dock->widget()), "Analysis");
    EXPECT_EQ(ShownLines(), std::vector<std::string>{"No search yet"});
    QLabel* first = dock->widget()->findChild<QLabel*>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Name(first), "No search yet");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(first)->role(), QAccessible::StaticText);

    // While the computer thinks for White, the score is told for the user, Black.
    ASSERT_TRUE(GameControl.PlayHumanMove(InternalSquare(11), InternalSquare(15)));
    EXPECT_TRUE(Frame().Dispatch(CM_OPTIONSLEVEL7));  // until Force Move
    EXPECT_TRUE(Frame().Dispatch(CM_ACTIONCOMPUTERGO));
    // The lines come in while the search runs, so they are polled. The level set above thinks
    // until Force Move, which keeps the search going during the checks.
    ASSERT_TRUE(ServeUntil(
        [&] { return ShownLine("Depth: ") && ShownLine("Best line: ") && ShownLine("Speed: "); },
        20000))
        << ShownLines().size();
    EXPECT_EQ(ShownLines().front(), "Thinking: White to move");
    EXPECT_TRUE(ShownLine("Evaluation for Black: "));
    // The first move is the text up to the first blank. With a single move there is no blank, find
    // gives npos and substr takes the whole line.
    const std::string line = AnalysisPane.Shown().line;
    TParsedMove parsed;
    EXPECT_TRUE(ParseMoveText(line.substr(0, line.find(' ')), parsed)) << line;
    // The key reads it.
    QTest::keyClick(Widget(), 'a');
    EXPECT_EQ(LastAnnouncement().rfind("evaluation for black ", 0), 0u) << LastAnnouncement();
    EXPECT_TRUE(Contains(LastAnnouncement(), "best line ")) << LastAnnouncement();

    // Force Move counts only once a move is ready, so the test waits for that before sending it.
    ASSERT_TRUE(ServeUntil([] { return GameStatus.MoveReady.load(); }));
    EXPECT_TRUE(Frame().Dispatch(CM_ACTIONFORCEMOVE));
    ASSERT_TRUE(ServeUntil([] { return !GameStatus.Thinking; }, 20000));
    // The pane's heading may change a little after the thread is done, so it is waited for as
    // well. The two moves in the record are 11-15 and the computer's reply.
    ASSERT_TRUE(ServeUntil([&] { return ShownLines().front() == "Last search: White to move"; }));
    EXPECT_EQ(GameRecord.moveCount, 2);

    EXPECT_TRUE(Frame().Dispatch(CM_VIEWANALYSIS));
    EXPECT_TRUE(dock->isHidden());
}

TEST_F(ViewTest, AHintPlaysNothingAndIsShownAnnouncedAndMarkedUntilTheBoardChanges) {
    EXPECT_TRUE(Frame().Dispatch(CM_OPTIONSLEVEL0));
    Settle();
    const std::vector<int> before(GameStatus.Board, GameStatus.Board + BOARD_SIZE);
    EXPECT_TRUE(Frame().Dispatch(CM_HINT));
    ASSERT_TRUE(ServeUntil([] { return !GameStatus.Thinking; }, 20000));
    // The end of the search and the arrival of its hint in the window are separate events, so both
    // are awaited. A HintFrom of 0 means that there is no hint.
    ASSERT_TRUE(ServeUntil([&] { return Window().HintFrom != 0; }));
    EXPECT_EQ(GameRecord.moveCount, 0);
    EXPECT_EQ(GameStatus.Turn, BLACK);
    EXPECT_EQ(std::vector<int>(GameStatus.Board, GameStatus.Board + BOARD_SIZE), before);
    EXPECT_EQ(GameStatus.PlayMode, TwoPlayer);

    // The move is one of Black's, named in the status line and to a screen reader.
    TMoveList list;
    int board[BOARD_SIZE];
    std::copy(before.begin(), before.end(), board);
    // The hint is looked up among Black's legal moves by its start and destination. From the
    // opening position these are plain steps, so the two squares settle which move it is.
    TMoveGenerator.MakeMoveList(board, BLACK, &list);
    const int* hinted = nullptr;
    for (int i = 0; i < list.NumMoves; i++)
        if (list.Moves[i][0] == Window().HintFrom &&
            MoveDestination(list.Moves[i]) == Window().HintTo)
            hinted = list.Moves[i];
    ASSERT_NE(hinted, nullptr);
    EXPECT_EQ(StatusBar->GetText(), "hint: " + FullMoveText(hinted));
    EXPECT_EQ(LastAnnouncement(), "hint: " + FullMoveText(hinted));

    // Framed on the board in the hint's colour, both squares.
    Window().Invalidate(true);
    Widget()->repaint();
    const QImage picture = Widget()->grab().toImage();
    // Samples the middle of a square's top edge, one pixel down, where the frame runs and a piece
    // in the middle of the square does not reach.
    for (int s : {Window().HintFrom, Window().HintTo}) {
        const QColor edge =
            picture.pixelColor(Driver.SquareX[s] + Driver.SquareSize / 2, Driver.SquareY[s] + 1);
        EXPECT_EQ(edge, QColor(0, 255, 0)) << s;
    }
    QTest::keyClick(Widget(), 'a');
    EXPECT_TRUE(Contains(LastAnnouncement(), "best line " + FullMoveText(hinted)))
        << LastAnnouncement();

    // A move played takes the mark away.
    ASSERT_TRUE(GameControl.PlayHumanMove(hinted));
    EXPECT_EQ(Window().HintFrom, 0);
    Widget()->repaint();
    const QImage after = Widget()->grab().toImage();
    const int s = InternalSquare(32);
    EXPECT_NE(after.pixelColor(Driver.SquareX[s] + Driver.SquareSize / 2, Driver.SquareY[s] + 1),
              QColor(0, 255, 0));
}

TEST_F(ViewTest, TheHintWaitsForNoSearchAndSetupMode) {
    // Shows the command enabled first, so that its refusal below can be put down to setup mode.
    Frame().UpdateCommands();
    EXPECT_TRUE(Frame().IsCommandEnabled(CM_HINT));
    EXPECT_TRUE(Frame().Dispatch(CM_BOARDSETUP));
    EXPECT_FALSE(Frame().IsCommandEnabled(CM_HINT));
    // Dispatch asks the enabler too, so a disabled command is refused even when sent directly, and
    // no search starts.
    EXPECT_FALSE(Frame().Dispatch(CM_HINT));
    EXPECT_FALSE(GameStatus.Thinking);
}

}  // namespace
