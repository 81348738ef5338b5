// The menu and toolbar commands of quorl, sent as a player sends them: menu items, toolbar
// buttons and accelerator keys.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/hashtable.h"
#include "gui/command_ids.h"
#include "platform/backbuffer.h"
#include "platform/gadgets.h"
#include "platform/system.h"
#include "platform/testing.h"
#include "record/gamefile.h"
#include "record/pdn.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/played_moves.h"
#include "tests/support/files.h"
#include "tests/support/games.h"

namespace {

using platform_testing::TFileDialogShown;
using platform_testing::TShownBox;

// Sends commands to a running window by menu, button, key or direct dispatch, and checks the
// result in the shared GameStatus, GameRecord, Window and StatusBar. Message boxes and file
// dialogs are answered by handlers, which a test must set before it sends the command, because
// they are called while the command runs. What was shown is recorded, and ClearRecords starts a
// new count within a test. PlayMoves marks the game as changed, so tests that do not want the save
// question clear Changed first. The last test runs the whole program through OwlMain without this
// fixture.
class CommandsTest : public QuorlTest {
  protected:
    // After a PDN file that could not be read: the first position kept, no moves, loaded.
    void ExpectDamagedFileState(const std::vector<int>& initial) {
        EXPECT_EQ(GameRecord.moveCount, 0);
        EXPECT_EQ(Board(GameRecord.initialBoard), initial);
        EXPECT_EQ(Board(GameStatus.Board), initial);
        EXPECT_EQ(StatusBar->GetText(), "game loaded ~ 0 moves");
        EXPECT_FALSE(Window().Changed);
        // Untitled, so that no Save can write the empty game over the file.
        EXPECT_TRUE(Window().Untitled);
    }
    // Goes through the popups of the menu bar in order and searches each with its submenus; the
    // result is null when no entry carries the id.
    QAction* MenuItem(int id) {
        for (QAction* popup : Frame().Widget()->menuBar()->actions())
            if (QAction* a = Find(popup->menu(), id)) return a;
        return nullptr;
    }
    // Separators are passed over before the cast, which holds only for button gadgets. Null means
    // that the command has no button, and the enabler test relies on that to skip such commands.
    QAction* Button(int id) {
        for (const auto& g : Frame().GetControlBar()->Gadgets())
            if (!g->IsSeparator() && g->GetId() == id)
                return static_cast<TButtonGadget&>(*g).Action();
        return nullptr;
    }
    // As a click on the menu item does it, once the menu has been opened.
    void ViaMenu(int id) {
        // Brings the enabled and checked states up to date with the game before the item is used.
        Frame().UpdateCommands();
        QAction* a = MenuItem(id);
        // A failed ASSERT leaves only this helper, not the test that called it, so the checks
        // after the call still run.
        ASSERT_NE(a, nullptr) << id;
        a->trigger();
    }
    // The same path as ViaMenu but through the toolbar's action, so a test can show that both lead
    // to one command.
    void ViaButton(int id) {
        Frame().UpdateCommands();
        QAction* a = Button(id);
        ASSERT_NE(a, nullptr) << id;
        a->trigger();
    }
    void ViaKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Shortcuts work only in the active window, so the key is sent once the frame has really
        // become active.
        Frame().Widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Frame().Widget()));
        QTest::keyClick(Frame().Widget(), key, modifiers);
    }

    // What the mouse entry does with a human move: the first legal move of the side to move.
    void PlayMoves(int count) { PlayListedMoves(GameStatus, GameRecord, Window().Changed, count); }

    // Gives the same answer to every box until another handler is set; tests that expect different
    // boxes set their own handler and look at the caption.
    void AnswerBoxes(int answer) {
        platform_testing::AnswerMessageBoxes([answer](const TShownBox&) { return answer; });
    }
    // Serves Open and Save as alike, and stays in force for later dialogs of the test. The path is
    // captured by value because the handler runs after this function has returned.
    void ChooseFile(const std::string& path) {
        platform_testing::AnswerFileDialogs(
            [path](const TFileDialogShown&) { return std::optional<std::string>(path); });
    }
    // An optional without a value stands for a cancelled dialog.
    void CancelFileDialogs() {
        platform_testing::AnswerFileDialogs(
            [](const TFileDialogShown&) { return std::optional<std::string>(); });
    }
    // Only builds the name; the file need not exist, and some tests count on its absence.
    std::string Path(const char* name) { return dir.filePath(name).toStdString(); }

    // A folder of its own for each test, deleted with its files when the fixture goes.
    QTemporaryDir dir;

  private:
    // Depth first. An entry that opens a submenu is searched but never matched itself, and an
    // action without data counts as id 0, so 0 cannot be looked up here.
    static QAction* Find(QMenu* menu, int id) {
        for (QAction* a : menu->actions()) {
            if (a->menu()) {
                if (QAction* found = Find(a->menu(), id)) return found;
            } else if (a->data().toInt() == id) {
                return a;
            }
        }
        return nullptr;
    }
};

// Game popup.

TEST_F(CommandsTest, NewStartsAFreshGameAndKeepsModeLevelSoundAndOrientation) {
    PlayMoves(3);
    // PlayMoves has set Changed; without this reset Ctrl+N would stop at the save question.
    Window().Changed = false;
    Window().Untitled = false;
    // The settings from here to InvertBoard are given values a fresh game would be unlikely to
    // restore by chance, so that the checks at the end can tell kept from reset.
    GameStatus.PlayMode = TwoPlayer;
    GameStatus.Level = 5;
    GameStatus.SoundOn = false;
    GameStatus.InvertBoard = true;
    THashEntry entry{0, 1234, 5, 0, 40, 1};
    // Planted under a known lock and key, so that Seek with the same pair can show whether New
    // emptied the table.
    HashTable->Add(entry, 77);

    ViaKey(Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(platform_testing::ShownMessageBoxes().empty());  // nothing to save
    EXPECT_EQ(Board(GameStatus.Board), StartBoard());
    EXPECT_EQ(GameStatus.Turn, BLACK);
    EXPECT_EQ(Board(GameRecord.initialBoard), StartBoard());
    EXPECT_EQ(GameRecord.initialSide, BLACK);
    EXPECT_EQ(GameRecord.moveCount, 0);
    // PossibleStart holds internal square numbers, so this 32 is not the public square 32. It also
    // shows that New has worked out the moves of the side to move.
    EXPECT_EQ(GameStatus.PossibleStart[0], 32);
    EXPECT_FALSE(Window().Changed);
    EXPECT_TRUE(Window().Untitled);
    EXPECT_EQ(StatusBar->GetText(), "new game");
    THashEntry probe{};
    probe.lock = 1234;
    EXPECT_FALSE(HashTable->Seek(probe, 77));  // the table was emptied
    EXPECT_EQ(GameStatus.PlayMode, TwoPlayer);
    EXPECT_EQ(GameStatus.Level, 5);
    EXPECT_FALSE(GameStatus.SoundOn);
    EXPECT_TRUE(GameStatus.InvertBoard);

    // The menu item and the toolbar button do the same.
    PlayMoves(1);
    Window().Changed = false;
    ViaMenu(CM_FILENEW);
    EXPECT_EQ(GameRecord.moveCount, 0);
    PlayMoves(1);
    Window().Changed = false;
    ViaButton(CM_FILENEW);
    EXPECT_EQ(GameRecord.moveCount, 0);
    EXPECT_EQ(Board(GameStatus.Board), StartBoard());
}

TEST_F(CommandsTest, NewOnAChangedGameAsksAndCancelLeavesEverythingAsItWas) {
    PlayMoves(2);
    const std::vector<int> board = Board(GameStatus.Board);
    THashEntry entry{0, 99, 5, 0, 40, 1};
    // The counterpart of the entry in the test before: after Cancel it must still be found, which
    // shows that the question comes before anything is reset.
    HashTable->Add(entry, 1234);
    StatusBar->SetText("before");
    AnswerBoxes(IDCANCEL);
    ViaMenu(CM_FILENEW);
    const auto shown = platform_testing::ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Do you wish to save it?");
    EXPECT_EQ(Board(GameStatus.Board), board);
    EXPECT_EQ(GameRecord.moveCount, 2);
    EXPECT_TRUE(Window().Changed);
    EXPECT_EQ(StatusBar->GetText(), "before");
    THashEntry probe{};
    probe.lock = 99;
    EXPECT_TRUE(HashTable->Seek(probe, 1234));
    // Takes the planted entry out of the shared table again, so that it does not stay behind for
    // later searches.
    HashTable->Flush();
}

// Every command that discards a changed game asks first. After Yes it goes on only once the
// game is written: a cancelled Save as or a file that cannot be written keeps the game and
// the program as they were.
enum class Asker { Close, New, Open, Setup };
// The two YesSaveAs replies and YesSaved start from an untitled game, which has to go through the
// Save as dialog. YesTitledUnwritable and No start from a game that already has a file name.
enum class Reply { YesSaveAsCancelled, YesSaveAsUnwritable, YesTitledUnwritable, YesSaved, No };
// Both name tables are indexed by the enumerator's value, so they must keep the order of the enums
// above; a new enumerator needs its name at the same place.
const char* const kAskerNames[] = {"Close", "New", "Open", "Setup"};
const char* const kReplyNames[] = {"YesSaveAsCancelled", "YesSaveAsUnwritable",
                                   "YesTitledUnwritable", "YesSaved", "No"};
// GoogleTest finds PrintTo through the namespace of the argument and uses it to show the parameter
// by name when a case fails.
void PrintTo(Asker asker, std::ostream* os) {
    *os << kAskerNames[int(asker)];
}
void PrintTo(Reply reply, std::ostream* os) {
    *os << kReplyNames[int(reply)];
}

// Runs each of the four commands against each of the five replies, twenty cases, with the helpers
// of CommandsTest at hand.
class ChangedGameQuestionTest : public CommandsTest,
                                public testing::WithParamInterface<std::tuple<Asker, Reply>> {};

TEST_P(ChangedGameQuestionTest, TheCommandGoesOnOnlyWhenTheGameIsSavedOrGivenUp) {
    const auto [asker, reply] = GetParam();
    // True for YesSaveAsCancelled, YesSaveAsUnwritable and YesSaved. It decides how the game is
    // prepared and how many Save as dialogs are expected.
    const bool untitled = reply != Reply::YesTitledUnwritable && reply != Reply::No;
    const bool unwritable =
        reply == Reply::YesSaveAsUnwritable || reply == Reply::YesTitledUnwritable;
    const bool goesOn = reply == Reply::YesSaved || reply == Reply::No;

    // What Open opens once it goes on: a game without moves, White to move.
    const std::string other = Path("other.qrl");
    {
        // White to move sets this game apart from a new one, where Black begins, so the Open case
        // can tell that the file was really read. The block closes the stream, so the file is
        // complete before the command opens it.
        Game game;
        int start[BOARD_SIZE];
        TMoveGenerator.InitBoard(start);
        game.InitGame(start, WHITE);
        std::ofstream out(other, std::ios::binary);
        out << game;
    }
    // A file in a folder that does not exist cannot be created, which makes the save fail without
    // any change of access rights.
    const std::string kept = unwritable ? Path("no/such/folder/kept.qrl") : Path("kept.qrl");
    PlayMoves(2);
    const std::vector<int> board = Board(GameStatus.Board);
    const auto moves = Moves(GameRecord);
    if (untitled) {
        // An untitled game can still have an old name in FileData; Save as may replace it only
        // when it is not cancelled, which is checked further down.
        Window().FileData->FileName = Path("earlier.qrl");
    } else {
        Window().Untitled = false;
        Window().FileData->FileName = kept;
    }
    // Tells the question from the later error box by its caption. Here, and in the file handler,
    // reply is captured with an initializer because a structured binding cannot be captured
    // directly before C++20.
    platform_testing::AnswerMessageBoxes([reply = reply](const TShownBox& box) {
        if (box.caption == "Game has changed") return reply == Reply::No ? int(IDNO) : int(IDYES);
        return int(IDOK);
    });
    platform_testing::AnswerFileDialogs(
        [&, reply = reply](const TFileDialogShown& shown) -> std::optional<std::string> {
            // One handler serves both dialogs: Open gets the prepared game, Save as gets nothing
            // or the target name, depending on the reply.
            if (!shown.save) return other;
            if (reply == Reply::YesSaveAsCancelled) return std::nullopt;
            return kept;
        });
    StatusBar->SetText("before");

    bool closed = false;
    // CloseWindow reports whether the window closed. The others go through Dispatch, which must
    // accept them even when the question then stops the command, so true does not mean that it was
    // carried out.
    switch (asker) {
        case Asker::Close:
            closed = Frame().CloseWindow();
            break;
        case Asker::New:
            ASSERT_TRUE(Frame().Dispatch(CM_FILENEW));
            break;
        case Asker::Open:
            ASSERT_TRUE(Frame().Dispatch(CM_FILEOPEN));
            break;
        case Asker::Setup:
            ASSERT_TRUE(Frame().Dispatch(CM_BOARDSETUP));
            break;
    }

    const auto boxes = platform_testing::ShownMessageBoxes();
    // The question comes first, and a failed write adds its error box; any other count would mean
    // a repeated or a lost question.
    ASSERT_EQ(boxes.size(), unwritable ? 2u : 1u);
    EXPECT_EQ(boxes[0].text, "Do you wish to save it?");
    if (unwritable) {
        EXPECT_EQ(boxes[1].text, "Unable to save file");
    }
    // Counted apart because the open dialog may appear only after the question is settled, while
    // Save as belongs to the answer Yes on an untitled game.
    int saveDialogs = 0, openDialogs = 0;
    for (const TFileDialogShown& d : platform_testing::ShownFileDialogs())
        (d.save ? saveDialogs : openDialogs)++;
    EXPECT_EQ(saveDialogs, untitled ? 1 : 0);
    EXPECT_EQ(openDialogs, asker == Asker::Open && goesOn ? 1 : 0);
    // Only a successful save may leave a file. After No the titled game's file must not appear
    // either, although its name could be written to.
    EXPECT_EQ(QFile::exists(QString::fromStdString(kept)), reply == Reply::YesSaved);
    if (reply == Reply::YesSaved) {
        // Read back from disk, since the game in the window may have been replaced by the command
        // by now.
        std::ifstream in(kept, std::ios::binary);
        Game fromFile;
        ASSERT_TRUE(ReadGameFile(in, fromFile));
        EXPECT_EQ(Moves(fromFile), moves);
    }

    if (!goesOn) {
        // The game stays, changed and movable, and so does the program.
        EXPECT_FALSE(closed);
        EXPECT_TRUE(Frame().Widget()->isVisible());
        EXPECT_EQ(Board(GameStatus.Board), board);
        EXPECT_EQ(Moves(GameRecord), moves);
        EXPECT_TRUE(Window().Changed);
        // Untitled must be what it was before: a failed Save as must not make the game count as
        // titled.
        EXPECT_EQ(Window().Untitled, untitled);
        EXPECT_FALSE(GameStatus.SetupMode);
        // A start square in the list means that the side to move can still play, so the
        // interrupted command has not disturbed the list of moves.
        EXPECT_NE(GameStatus.PossibleStart[0], 0);
        EXPECT_EQ(StatusBar->GetText(), "before");
        // Cancelling Save as gives back the name the next Open starts from.
        if (reply == Reply::YesSaveAsCancelled) {
            EXPECT_EQ(Window().FileData->FileName, Path("earlier.qrl"));
        }
        return;
    }
    switch (asker) {
        case Asker::Close:
            EXPECT_TRUE(closed);
            EXPECT_FALSE(Frame().Widget()->isVisible());
            break;
        case Asker::New:
            EXPECT_EQ(GameRecord.moveCount, 0);
            EXPECT_EQ(Board(GameStatus.Board), StartBoard());
            EXPECT_EQ(GameStatus.Turn, BLACK);
            EXPECT_FALSE(Window().Changed);
            EXPECT_EQ(StatusBar->GetText(), "new game");
            break;
        case Asker::Open:
            EXPECT_EQ(GameRecord.moveCount, 0);
            // White to move comes from the prepared file; a fresh game would have Black here.
            EXPECT_EQ(GameStatus.Turn, WHITE);
            EXPECT_FALSE(Window().Changed);
            EXPECT_EQ(StatusBar->GetText(), "game loaded ~ 0 moves");
            break;
        case Asker::Setup:
            EXPECT_TRUE(GameStatus.SetupMode);
            EXPECT_EQ(GameRecord.moveCount, 0);
            // Setup has dropped the moves, but the game they belonged to was saved or given up, so
            // there is nothing left to ask about.
            EXPECT_FALSE(Window().Changed);
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryCommandAndAnswer, ChangedGameQuestionTest,
    testing::Combine(testing::Values(Asker::Close, Asker::New, Asker::Open, Asker::Setup),
                     testing::Values(Reply::YesSaveAsCancelled, Reply::YesSaveAsUnwritable,
                                     Reply::YesTitledUnwritable, Reply::YesSaved, Reply::No)),
    [](const testing::TestParamInfo<std::tuple<Asker, Reply>>& test) {
        // Gives names such as CloseYesSaveAsCancelled. GoogleTest needs them unique and made of
        // letters, digits and underscores, which is why the parts are joined without a separator.
        return std::string(kAskerNames[int(std::get<0>(test.param))]) +
               kReplyNames[int(std::get<1>(test.param))];
    });

TEST_F(CommandsTest, SaveOnAnUntitledGameOffersNoNameAndCancelChangesNothing) {
    PlayMoves(1);
    // A name left over from an earlier game must neither be offered nor written to while the game
    // is untitled; the last check looks for that file.
    Window().FileData->FileName = Path("earlier.qrl");
    CancelFileDialogs();
    ViaButton(CM_FILESAVE);
    const auto dialogs = platform_testing::ShownFileDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(dialogs[0].save);
    EXPECT_EQ(dialogs[0].fileName, "");
    EXPECT_TRUE(Window().Changed);
    EXPECT_TRUE(Window().Untitled);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("earlier.qrl"))));
}

TEST_F(CommandsTest, ASavedGameOpensAgainAsTheSameGame) {
    // Five moves with two taken back leave the record at position 3 with five moves. The save must
    // count all five, and opening the file must show position 5, not 3.
    PlayMoves(5);
    ViaKey(Qt::Key_PageUp);  // a move that can still be redone is saved too
    ViaKey(Qt::Key_PageUp);
    const std::string path = Path("game.qrl");
    ChooseFile(path);
    ViaMenu(CM_FILESAVEAS);
    EXPECT_EQ(StatusBar->GetText(), "game saved ~ 5 moves");
    EXPECT_FALSE(Window().Changed);
    EXPECT_FALSE(Window().Untitled);
    const auto moves = Moves(GameRecord);
    const std::vector<int> initial = Board(GameRecord.initialBoard);
    int last[BOARD_SIZE];
    TPlayer lastSide;
    // Takes the board and side after move 5 into local variables for the comparison after
    // reopening, then returns to position 3 on the live board, where the two undos had left the
    // game.
    GameRecord.GoTo(5, last, &lastSide);
    TPlayer side = BLACK;
    GameRecord.GoTo(3, GameStatus.Board, &side);
    GameStatus.Turn = side;

    // Titled now: Save writes again without a dialog.
    platform_testing::ClearRecords();
    // Set by hand so that its being false after Save proves that the file was written, not merely
    // that nothing had changed.
    Window().Changed = true;
    ViaMenu(CM_FILESAVE);
    EXPECT_TRUE(platform_testing::ShownFileDialogs().empty());
    EXPECT_FALSE(Window().Changed);

    ViaMenu(CM_FILENEW);
    ASSERT_EQ(GameRecord.moveCount, 0);
    // The file handler set before Save as is still in force and gives the same path to Open; only
    // the records are emptied, so the count below covers this dialog alone.
    platform_testing::ClearRecords();
    ViaButton(CM_FILEOPEN);
    const auto dialogs = platform_testing::ShownFileDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_FALSE(dialogs[0].save);
    EXPECT_EQ(dialogs[0].fileName, path);  // the last name chosen
    EXPECT_TRUE(dialogs[0].flags & OFN_FILEMUSTEXIST);
    EXPECT_TRUE(dialogs[0].flags & OFN_HIDEREADONLY);
    // rfind with start 0 can match only at the beginning, so this checks a prefix; the rest of the
    // filter has its own test.
    EXPECT_EQ(dialogs[0].filter.rfind("Checkers Game (*.qrl)|*.qrl|", 0), 0u);

    EXPECT_EQ(Moves(GameRecord), moves);
    EXPECT_EQ(Board(GameRecord.initialBoard), initial);
    // Shown at its last position, all moves played.
    EXPECT_EQ(GameRecord.position, 5);
    EXPECT_EQ(Board(GameStatus.Board), Board(last));
    EXPECT_EQ(GameStatus.Turn, lastSide);
    EXPECT_EQ(StatusBar->GetText(), "game loaded ~ 5 moves");
    EXPECT_FALSE(Window().Changed);
    EXPECT_FALSE(Window().Untitled);
    EXPECT_TRUE(platform_testing::ShownMessageBoxes().empty());
}

TEST_F(CommandsTest, OpenOnAChangedGameAsksFirstAndCancelKeepsTheGame) {
    PlayMoves(1);
    AnswerBoxes(IDCANCEL);
    ChooseFile(Path("x.qrl"));
    ViaMenu(CM_FILEOPEN);
    EXPECT_EQ(platform_testing::ShownMessageBoxes().size(), 1u);
    // The question comes before the file dialog, so after Cancel no dialog may have been shown.
    EXPECT_TRUE(platform_testing::ShownFileDialogs().empty());
    EXPECT_EQ(GameRecord.moveCount, 1);
    EXPECT_TRUE(Window().Changed);

    // Cancelling the dialog itself keeps the game too.
    Window().Changed = false;
    // With Changed false the question is skipped, and the command is stopped by the dialog
    // instead.
    CancelFileDialogs();
    ViaMenu(CM_FILEOPEN);
    EXPECT_EQ(GameRecord.moveCount, 1);
}

TEST_F(CommandsTest, AFileThatCannotBeOpenedIsReportedAndTheGameStaysUnderThatName) {
    PlayMoves(2);
    const std::vector<int> board = Board(GameStatus.Board);
    // Set by hand to show that an Open which fails still leaves setup mode, while board and moves
    // stay.
    GameStatus.SetupMode = true;
    Window().Changed = false;
    AnswerBoxes(IDOK);
    const std::string path = Path("missing.qrl");
    ChooseFile(path);
    ViaMenu(CM_FILEOPEN);
    const auto shown = platform_testing::ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Unable to open file");
    EXPECT_EQ(shown[0].caption, "File Error");
    EXPECT_EQ(shown[0].style, unsigned(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_TRUE(shown[0].owned);
    EXPECT_EQ(Board(GameStatus.Board), board);
    EXPECT_EQ(GameRecord.moveCount, 2);
    EXPECT_FALSE(Window().Changed);
    // The name chosen in the dialog becomes the game's name even though no file was read from it.
    EXPECT_FALSE(Window().Untitled);
    EXPECT_FALSE(GameStatus.SetupMode);
    EXPECT_EQ(Window().FileData->FileName, path);
}

TEST_F(CommandsTest, APdnGameSavedFromTheWindowOpensAgainAsTheSameGame) {
    // From a set-up position with White to move, so that the text carries its position too.
    ViaMenu(CM_BOARDSETUP);
    // Entering setup mode, giving White the move and leaving again makes a record that starts with
    // White from the normal first position. White beginning is what makes the FEN tag necessary.
    ViaMenu(CM_BOARDWTURN);
    ViaMenu(CM_BOARDSETUP);
    PlayMoves(6);
    const auto moves = Moves(GameRecord);
    const std::vector<int> shown = Board(GameStatus.Board);
    const std::string path = Path("game.pdn");
    ChooseFile(path);
    ViaMenu(CM_FILESAVEAS);
    EXPECT_EQ(StatusBar->GetText(), "game saved ~ 6 moves");
    const std::string text = ReadAll(path);
    EXPECT_EQ(text.rfind("[", 0), 0u) << text;
    EXPECT_NE(text.find("[FEN \"W:"), std::string::npos) << text;
    std::ostringstream expected;
    // The file must hold exactly what WritePdn makes of the record, so the window adds nothing of
    // its own.
    WritePdn(GameRecord, expected);
    EXPECT_EQ(text, expected.str());

    // The save has cleared Changed, so neither New nor Open asks. New empties the game first, and
    // the moves seen afterwards can only come from the file.
    ViaMenu(CM_FILENEW);
    ViaMenu(CM_FILEOPEN);
    EXPECT_TRUE(platform_testing::ShownMessageBoxes().empty());
    EXPECT_EQ(Moves(GameRecord), moves);
    EXPECT_EQ(GameRecord.initialSide, WHITE);
    EXPECT_EQ(Board(GameStatus.Board), shown);
    EXPECT_EQ(StatusBar->GetText(), "game loaded ~ 6 moves");
    EXPECT_FALSE(Window().Untitled);
    EXPECT_EQ(Window().FileData->FileName, path);

    // Save keeps the format of the name: PDN again.
    PlayMoves(1);
    ViaMenu(CM_FILESAVE);
    EXPECT_EQ(StatusBar->GetText(), "game saved ~ 7 moves");
    std::ifstream in(path, std::ios::binary);
    Game reread;
    std::string error;
    EXPECT_TRUE(ReadPdn(in, reread, error)) << error;
    EXPECT_EQ(reread.moveCount, 7);
    // Any other name is a game file.
    const std::string other = Path("game.PDN.qrl");
    ChooseFile(other);
    ViaMenu(CM_FILESAVEAS);
    std::ifstream binary(other, std::ios::binary);
    Game fromFile;
    EXPECT_TRUE(ReadGameFile(binary, fromFile));
    EXPECT_EQ(fromFile.moveCount, 7);
}

TEST_F(CommandsTest, AnIllegalPdnMoveIsNamedAndTheGameIsHandledAsADamagedFile) {
    const std::string path = Path("bad.pdn");
    {
        std::ofstream out(path, std::ios::binary);
        // The first four moves are legal. In move 3 Black's man on 15 would go back to 10, which a
        // man cannot do, so the message must name move 3 and 15-10.
        out << "[Event \"x\"]\n[GameType \"21\"]\n\n1. 11-15 23-19 2. 8-11 22-17 3. 15-10 *\n";
    }
    // Two moves on the board make it visible that a file which cannot be read takes the old moves
    // away, while the first position stays.
    PlayMoves(2);
    const std::vector<int> initial = Board(GameRecord.initialBoard);
    Window().Changed = false;
    AnswerBoxes(IDOK);
    ChooseFile(path);
    ViaMenu(CM_FILEOPEN);
    const auto shown = platform_testing::ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Information");
    EXPECT_NE(shown[0].text.find("move 3"), std::string::npos) << shown[0].text;
    EXPECT_NE(shown[0].text.find("15-10"), std::string::npos) << shown[0].text;
    EXPECT_TRUE(shown[0].owned);
    ExpectDamagedFileState(initial);
}

// Three games: one with a result and a comment, one with a variation, one without tags.
const char COLLECTION[] =
    "[Event \"Open\"]\n[Black \"Smith\"]\n[White \"Jones\"]\n[Result \"1-0\"]\n\n"
    "1. 11-15 {good} 23-19 1-0\n\n"
    "[Event \"Open\"]\n[Round \"2\"]\n[Black \"Brown\"]\n[White \"Green\"]\n"
    "[Date \"1999.01.02\"]\n\n1. 9-13 22-18 (1... 22-17) *\n\n"
    "1. 10-14 *\n";

TEST_F(CommandsTest, OfAFileOfSeveralGamesTheOneChosenOpensAndSaveKeepsTheOthers) {
    const std::string path = Path("games.pdn");
    {
        std::ofstream out(path, std::ios::binary);
        out << COLLECTION;
    }
    const std::vector<TPdnGame> read = ReadPdnGames(COLLECTION);
    Game second;
    // Stores the second game directly from the parsed text, as the measure for what the window
    // loads.
    read[1].Store(second);

    // The answer is an index from 0, so 1 picks the second entry, the game between Brown and
    // Green.
    platform_testing::AnswerChoices([](const platform_testing::TChoiceShown&) { return 1; });
    ChooseFile(path);
    ViaMenu(CM_FILEOPEN);
    const auto choices = platform_testing::ShownChoices();
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0].caption, "Open");
    EXPECT_EQ(choices[0].items,
              (std::vector<std::string>{"1. Smith - Jones, Open, 1-0", "2. Brown - Green, Open, *",
                                        "3. ? - ?, ?, *"}));
    EXPECT_TRUE(platform_testing::ShownMessageBoxes().empty());
    EXPECT_EQ(Moves(GameRecord), Moves(second));
    EXPECT_EQ(StatusBar->GetText(), "game loaded ~ 2 moves");
    EXPECT_FALSE(Window().Untitled);

    // Saved unchanged, the file is as it was, byte for byte.
    ViaMenu(CM_FILESAVE);
    EXPECT_EQ(ReadAll(path), COLLECTION);

    // One more move: the other games as they stood, this one with its tags and the new move.
    PlayMoves(1);
    ViaMenu(CM_FILESAVE);
    EXPECT_EQ(StatusBar->GetText(), "game saved ~ 3 moves");
    const std::vector<TPdnGame> saved = ReadPdnGames(ReadAll(path));
    ASSERT_EQ(saved.size(), 3u);
    // The text of the neighbours is compared, not only their moves, so comments, variations and
    // the missing tags of the third game must come through untouched.
    EXPECT_EQ(saved[0].text, read[0].text);
    EXPECT_EQ(saved[2].text, read[2].text);
    EXPECT_EQ(saved[1].error, "");
    EXPECT_EQ(saved[1].moves.size(), 3u);
    for (const char* tag : {"Event", "Round", "Black", "White", "Date"})
        EXPECT_EQ(*saved[1].Tag(tag), *read[1].Tag(tag)) << tag;

    // Saved under another name, the game goes alone, with its tags; Save goes there after.
    const std::string alone = Path("alone.pdn");
    // From here the game belongs to alone.pdn: the fourth move must reach that file, while the
    // game in the collection stays at three moves.
    ChooseFile(alone);
    ViaMenu(CM_FILESAVEAS);
    std::vector<TPdnGame> one = ReadPdnGames(ReadAll(alone));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(*one[0].Tag("Black"), "Brown");
    PlayMoves(1);
    ViaMenu(CM_FILESAVE);
    one = ReadPdnGames(ReadAll(alone));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].moves.size(), 4u);
    EXPECT_EQ(ReadPdnGames(ReadAll(path))[1].moves.size(), 3u);
}

TEST_F(CommandsTest, NoGameChosenOrOneThatCannotBeReadLeavesNothingToOverwrite) {
    const std::string path = Path("games.pdn");
    {
        std::ofstream out(path, std::ios::binary);
        // Adds a fourth game whose second Black move is illegal: 15-22 is no single step, and
        // there is no piece on 18 to jump. The three games before it stay readable.
        out << COLLECTION << "\n[Event \"bad\"]\n1. 11-15 23-19 2. 15-22 *\n";
    }
    // Cancel: the game stays as it was, under its own name.
    const std::string mine = Path("mine.qrl");
    PlayMoves(2);
    // The game gets a name of its own first, so the cancelled choice can be seen to keep that name
    // instead of taking games.pdn.
    ChooseFile(mine);
    ViaMenu(CM_FILESAVEAS);
    const auto moves = Moves(GameRecord);
    // -1 stands for a choice box closed without a selection.
    platform_testing::AnswerChoices([](const platform_testing::TChoiceShown&) { return -1; });
    ChooseFile(path);
    ViaMenu(CM_FILEOPEN);
    EXPECT_EQ(platform_testing::ShownChoices().size(), 1u);
    EXPECT_EQ(Moves(GameRecord), moves);
    EXPECT_EQ(Window().FileData->FileName, mine);
    EXPECT_FALSE(Window().Untitled);

    // A game that cannot be read: named with its number, and the file is not the game's.
    platform_testing::AnswerChoices([](const platform_testing::TChoiceShown& shown) {
        // These checks run while the choice box is up. A damaged game is listed with its reason
        // rather than left out, so the numbers still match the file; index 3 then picks it.
        EXPECT_EQ(shown.items.size(), 4u);
        EXPECT_EQ(shown.items[3].rfind("4. (cannot be read: move 2 (Black) 15-22", 0), 0u)
            << shown.items[3];
        return 3;
    });
    AnswerBoxes(IDOK);
    ViaMenu(CM_FILEOPEN);
    const auto boxes = platform_testing::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("game 4: move 2 (Black) 15-22: illegal move"), std::string::npos)
        << boxes[0].text;
    // The two moves played before are gone, as with any PDN file that cannot be read.
    EXPECT_EQ(GameRecord.moveCount, 0);
    EXPECT_TRUE(Window().Untitled);
}

TEST_F(CommandsTest, TheOpenDialogOffersGameFilesFirstAndPdnFiles) {
    CancelFileDialogs();
    ViaMenu(CM_FILEOPEN);
    const auto dialogs = platform_testing::ShownFileDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    // The filter is made of pairs, a description and its pattern, each closed by a bar; game files
    // come first.
    EXPECT_EQ(dialogs[0].filter, "Checkers Game (*.qrl)|*.qrl|PDN Game (*.pdn)|*.pdn|");
    EXPECT_EQ(dialogs[0].defaultExt, "*.qrl");
}

TEST_F(CommandsTest, ExitThroughTheMenuEndsWithoutTheQuestion) {
    Window().Changed = true;
    ViaMenu(CM_FILEEXIT);
    // Exit asks for the quit with code 0 and does not go through the save question, although
    // Changed is set.
    EXPECT_EQ(platform_testing::QuitRequests(), std::vector<int>{0});
    EXPECT_TRUE(platform_testing::ShownMessageBoxes().empty());
}

// Moves popup.

TEST_F(CommandsTest, UndoAndRedoJumpThroughTheRecordByKeyMenuAndButton) {
    PlayMoves(4);
    // The board and side after each of the positions 0 to 4, taken from the record itself, serve
    // as the measure for every step below.
    std::vector<std::vector<int>> boards(5);
    std::vector<TPlayer> sides(5);
    for (int n = 0; n <= 4; n++) {
        int b[BOARD_SIZE];
        GameRecord.GoTo(n, b, &sides[std::size_t(n)]);
        boards[std::size_t(n)] = Board(b);
    }
    // Puts the live board at the last position, where the first step expects to start.
    TPlayer side = BLACK;
    GameRecord.GoTo(4, GameStatus.Board, &side);
    GameStatus.Turn = side;
    Window().Changed = false;

    struct Step {
        const char* how;
        Qt::Key key;
        int id;  // sent through the menu when key is 0
        bool button;
        int position;
        const char* text;
    };
    // The rows build on each other, since every step starts where the one before ended: 4, 3, 2,
    // 1, then 2, 3, 4, then 0 and 4 twice. A row added or moved changes the positions expected
    // after it.
    const Step steps[] = {
        {"PgUp", Qt::Key_PageUp, 0, false, 3, "undo"},
        {"Undo move item", Qt::Key(0), CM_MOVESUNDO, false, 2, "undo"},
        {"Undo move button", Qt::Key(0), CM_MOVESUNDO, true, 1, "undo"},
        {"PgDn", Qt::Key_PageDown, 0, false, 2, "redo"},
        {"Redo move item", Qt::Key(0), CM_MOVESREDO, false, 3, "redo"},
        {"Redo move button", Qt::Key(0), CM_MOVESREDO, true, 4, "redo"},
        {"Home", Qt::Key_Home, 0, false, 0, "undo all"},
        {"End", Qt::Key_End, 0, false, 4, "redo all"},
        {"Undo All item", Qt::Key(0), CM_MOVESUNDOALL, false, 0, "undo all"},
        {"Redo All item", Qt::Key(0), CM_MOVESREDOALL, false, 4, "redo all"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.how);
        if (s.key != 0)
            ViaKey(s.key);
        else if (s.button)
            ViaButton(s.id);
        else
            ViaMenu(s.id);
        EXPECT_EQ(GameRecord.position, s.position);
        EXPECT_EQ(Board(GameStatus.Board), boards[std::size_t(s.position)]);
        EXPECT_EQ(GameStatus.Turn, sides[std::size_t(s.position)]);
        EXPECT_EQ(StatusBar->GetText(), s.text);
        // The pieces that can move are those of the side to move now.
        ASSERT_NE(GameStatus.PossibleStart[0], 0);
        // A jump must also renew the list of movable pieces, or the player could pick up those of
        // the side that has just moved.
        EXPECT_TRUE(BelongsTo(GameStatus.Board[GameStatus.PossibleStart[0]], GameStatus.Turn));
    }
    // The record, the mode and Changed are as they were; the computer was not started.
    EXPECT_EQ(GameRecord.moveCount, 4);
    EXPECT_FALSE(Window().Changed);
    EXPECT_EQ(GameStatus.PlayMode, NormalPlay);
    EXPECT_FALSE(GameStatus.Thinking);
}

TEST_F(CommandsTest, UndoWithOneMoveRecordedGivesTheFirstPositionAndRedoGivesTheMoveBack) {
    PlayMoves(1);
    const std::vector<int> after = Board(GameStatus.Board);
    // The condition is never true, so this only lets the window do its waiting work until the
    // limit passes.
    ServeUntil([] { return false; }, 20);
    ViaKey(Qt::Key_PageUp);
    EXPECT_EQ(Board(GameStatus.Board), StartBoard());
    EXPECT_EQ(GameStatus.Turn, BLACK);
    Frame().UpdateCommands();
    EXPECT_FALSE(MenuItem(CM_MOVESUNDO)->isEnabled());
    EXPECT_FALSE(MenuItem(CM_MOVESUNDOALL)->isEnabled());
    EXPECT_FALSE(Button(CM_MOVESUNDO)->isEnabled());
    EXPECT_TRUE(MenuItem(CM_MOVESREDO)->isEnabled());
    EXPECT_TRUE(Button(CM_MOVESREDO)->isEnabled());
    // The piece is back on its square on the screen.
    const int from = GameRecord.head->next->move[0];
    TClientDC dc(Window());
    const int S = Driver.SquareSize;
    // The point lies in the middle across but only a third down, where a piece shows its top
    // colour.
    EXPECT_EQ(dc.GetPixel(Driver.SquareX[from] + S / 2, Driver.SquareY[from] + S / 3),
              Driver.BlackTopColor);
    // A disabled command does nothing, also by its key.
    ViaKey(Qt::Key_PageUp);
    EXPECT_EQ(StatusBar->GetText(), "undo");
    // Dispatch answers false for a command that is disabled, so the refusal does not depend on the
    // key or menu.
    EXPECT_FALSE(Frame().Dispatch(CM_MOVESUNDO));

    ViaKey(Qt::Key_PageDown);
    EXPECT_EQ(Board(GameStatus.Board), after);
    EXPECT_EQ(GameStatus.Turn, WHITE);
    EXPECT_FALSE(Frame().IsCommandEnabled(CM_MOVESREDO));
    EXPECT_FALSE(Frame().IsCommandEnabled(CM_MOVESREDOALL));
    EXPECT_FALSE(Frame().Dispatch(CM_MOVESREDO));
}

TEST_F(CommandsTest, AJumpDuringADragPutsThePieceBackAndTheDropPlaysNothing) {
    PlayMoves(2);
    ServeUntil([] { return false; }, 20);
    // A piece of Black's with more than one move is dragged.
    int from = 0;
    // PossibleStart ends with 0. The loop stops at the first piece with more than one move, and
    // PossibleMoves then still holds the moves of that piece, which the line for the target square
    // needs.
    for (const int* s = GameStatus.PossibleStart; *s != 0 && from == 0; s++) {
        GameStatus.SetPossibleMoves(*s);
        if (GameStatus.NumPossibleMoves > 1) from = *s;
    }
    ASSERT_NE(from, 0);
    const int to = GameStatus.PossibleMoves[0][1];
    const int S = Driver.SquareSize;
    auto centre = [&](int s) {
        return QPoint(Driver.SquareX[s] + S / 2, Driver.SquareY[s] + S / 2);
    };
    QWidget* board = Window().Widget();
    // Ctrl+N must come last: End brings the record back to the same position for each new drag,
    // but after New there are no moves left to redo.
    for (Qt::Key key : {Qt::Key_PageUp, Qt::Key_Home, Qt::Key_N}) {
        SCOPED_TRACE(key);
        ViaKey(Qt::Key_End);
        // Keeps Ctrl+N from stopping at the save question during the drag.
        Window().Changed = false;
        QTest::mousePress(board, Qt::LeftButton, {}, centre(from));
        ASSERT_EQ(GameStatus.MouseCursor, IDC_WHITEMAN);
        ViaKey(key, key == Qt::Key_N ? Qt::ControlModifier : Qt::NoModifier);
        EXPECT_EQ(GameStatus.MouseCursor, 0);
        // The jump must also give up the mouse, not only the lifted piece, or later mouse events
        // would still belong to the drag.
        EXPECT_EQ(GetCapture(), nullptr);
        const std::vector<int> after = Board(GameStatus.Board);
        const int position = GameRecord.position;
        // The drop goes to a square the piece could have moved to before the jump, so only the
        // ended drag keeps it from being played.
        QTest::mouseRelease(board, Qt::LeftButton, {}, centre(to));
        EXPECT_EQ(Board(GameStatus.Board), after);
        EXPECT_EQ(GameRecord.position, position);
        // Every square shows what the board holds, the lifted piece's too.
        ASSERT_TRUE(ServeUntil([&] { return !Window().BackBuffer()->ScreenUpdatePending(); }));
        TClientDC dc(Window());
        // The expected colour follows what the square holds now, because the three jumps end in
        // different positions.
        const TColor top = GameStatus.Board[from] == EMPTY            ? Driver.DarkSquareColor
                           : BelongsTo(GameStatus.Board[from], BLACK) ? Driver.BlackTopColor
                                                                      : Driver.WhiteTopColor;
        EXPECT_EQ(dc.GetPixel(Driver.SquareX[from] + S / 2, Driver.SquareY[from] + S / 3), top);
    }
}

TEST_F(CommandsTest, PlayModesCheckTheirEntryAndLeaveSetupMode) {
    ViaMenu(CM_MOVESTWOPLAYER);
    EXPECT_EQ(GameStatus.PlayMode, TwoPlayer);
    Frame().UpdateCommands();
    EXPECT_TRUE(MenuItem(CM_MOVESTWOPLAYER)->isChecked());
    EXPECT_FALSE(MenuItem(CM_MOVESNORMALPLAY)->isChecked());
    EXPECT_FALSE(MenuItem(CM_MOVESAUTOPLAY)->isChecked());

    GameStatus.SetupMode = true;
    // Changed behind the window's back, so the list of movable pieces is still Black's until the
    // command works it out again for White.
    GameStatus.Turn = WHITE;
    ViaMenu(CM_MOVESNORMALPLAY);
    EXPECT_EQ(GameStatus.PlayMode, NormalPlay);
    EXPECT_FALSE(GameStatus.SetupMode);
    EXPECT_FALSE(GameStatus.Thinking);
    // White's pieces are the ones that can move now.
    ASSERT_NE(GameStatus.PossibleStart[0], 0);
    EXPECT_EQ(GameStatus.Board[GameStatus.PossibleStart[0]], WMAN);
    Frame().UpdateCommands();
    EXPECT_TRUE(MenuItem(CM_MOVESNORMALPLAY)->isChecked());
    EXPECT_FALSE(MenuItem(CM_MOVESTWOPLAYER)->isChecked());
}

// Board popup.

TEST_F(CommandsTest, SetupPositionDropsTheMovesAndLeavingItStartsTheGameFromTheScreen) {
    PlayMoves(3);
    Window().Changed = false;
    Window().Untitled = false;
    const std::vector<int> shown = Board(GameStatus.Board);
    // Imitates a piece held by the mouse, so entering setup mode has a cursor to put back.
    GameStatus.MouseCursor = IDC_HAND;
    Window().SetCursor(GetApplication(), IDC_HAND);

    ViaKey(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(GameStatus.SetupMode);
    // Dropping the moves leaves the record and the screen apart for a while: the record still has
    // the starting position, the screen the one after three moves.
    EXPECT_EQ(GameRecord.moveCount, 0);
    EXPECT_EQ(Board(GameRecord.initialBoard), StartBoard());  // kept for now
    EXPECT_EQ(Board(GameStatus.Board), shown);
    EXPECT_EQ(GameStatus.MouseCursor, 0);
    EXPECT_EQ(Window().GetCursorId(), int(IDC_ARROW));
    EXPECT_FALSE(Window().Changed);
    EXPECT_TRUE(Window().Untitled);
    Frame().UpdateCommands();
    EXPECT_TRUE(MenuItem(CM_BOARDSETUP)->isChecked());
    EXPECT_TRUE(Button(CM_BOARDSETUP)->isChecked());
    for (int id : {CM_BOARDSTARTING, CM_BOARDCLEAR, CM_BOARDBTURN, CM_BOARDWTURN}) {
        EXPECT_TRUE(MenuItem(id)->isEnabled()) << id;
        EXPECT_TRUE(Button(id)->isEnabled()) << id;
    }
    EXPECT_FALSE(MenuItem(CM_MOVESUNDO)->isEnabled());

    // Left without an edit: the record starts from the position on screen, White to move.
    ViaButton(CM_BOARDSETUP);
    EXPECT_FALSE(GameStatus.SetupMode);
    EXPECT_EQ(Board(GameRecord.initialBoard), shown);
    // Black began and three moves were played, so it is White's turn, and the new record must take
    // that side along with the board.
    EXPECT_EQ(GameRecord.initialSide, WHITE);
    EXPECT_EQ(GameStatus.Turn, WHITE);
    EXPECT_EQ(GameStatus.Board[GameStatus.PossibleStart[0]], WMAN);
    EXPECT_FALSE(Window().Changed);
    EXPECT_TRUE(Window().Untitled);
    Frame().UpdateCommands();
    for (int id : {CM_BOARDSTARTING, CM_BOARDCLEAR, CM_BOARDBTURN, CM_BOARDWTURN})
        EXPECT_FALSE(MenuItem(id)->isEnabled()) << id;
    // Outside setup mode the side buttons still show whose turn it is.
    EXPECT_TRUE(Button(CM_BOARDWTURN)->isChecked());
    EXPECT_FALSE(Button(CM_BOARDBTURN)->isChecked());
    EXPECT_FALSE(Frame().Dispatch(CM_BOARDCLEAR));
}

TEST_F(CommandsTest, SetupPositionOnAChangedGameAsksAndCancelStaysOut) {
    PlayMoves(2);
    AnswerBoxes(IDCANCEL);
    ViaMenu(CM_BOARDSETUP);
    EXPECT_EQ(platform_testing::ShownMessageBoxes().size(), 1u);
    EXPECT_FALSE(GameStatus.SetupMode);
    EXPECT_EQ(GameRecord.moveCount, 2);
    EXPECT_TRUE(Window().Changed);

    // Inside setup mode the game is unchanged, so leaving asks nothing.
    AnswerBoxes(IDNO);
    ViaMenu(CM_BOARDSETUP);
    EXPECT_TRUE(GameStatus.SetupMode);
    platform_testing::ClearRecords();
    ViaMenu(CM_BOARDSETUP);
    EXPECT_FALSE(GameStatus.SetupMode);
    EXPECT_TRUE(platform_testing::ShownMessageBoxes().empty());
}

TEST_F(CommandsTest, ClearStartingAndSideToMoveEditTheFirstPositionInSetupMode) {
    ViaMenu(CM_BOARDSETUP);
    ServeUntil([] { return false; }, 20);

    ViaButton(CM_BOARDCLEAR);
    // The squares run from 10 to 44, and 18, 27 and 36 among them are border cells, which leaves
    // 35 - 3 = 32 playable squares. Clear must empty those and keep the border.
    for (int s = 10; s <= 44; s++)
        EXPECT_EQ(GameStatus.Board[s], (s == 18 || s == 27 || s == 36) ? BORDER : EMPTY) << s;
    EXPECT_EQ(Board(GameRecord.initialBoard), Board(GameStatus.Board));
    // Square 32 held a black man in the starting position, so the dark square colour there shows
    // that the cleared board has reached the screen.
    ASSERT_TRUE(ServeUntil([] {
        TClientDC dc(*MainWindowPtr);
        const int S = Driver.SquareSize;
        return dc.GetPixel(Driver.SquareX[32] + S / 2, Driver.SquareY[32] + S / 3) ==
               Driver.DarkSquareColor;
    }));

    ViaMenu(CM_BOARDWTURN);
    EXPECT_EQ(GameStatus.Turn, WHITE);
    EXPECT_EQ(GameRecord.initialSide, WHITE);
    Frame().UpdateCommands();
    EXPECT_TRUE(Button(CM_BOARDWTURN)->isChecked());
    EXPECT_FALSE(Button(CM_BOARDBTURN)->isChecked());

    GameStatus.Board[28] = WKING;  // as a click in setup mode puts it
    // The record has to be started again from the edited board, because in setup mode both are
    // expected to agree.
    GameRecord.InitGame(GameStatus.Board, GameStatus.Turn);
    ViaButton(CM_BOARDBTURN);
    EXPECT_EQ(GameStatus.Turn, BLACK);
    EXPECT_EQ(GameRecord.initialSide, BLACK);
    // Changing the side must not lose the king placed before it.
    EXPECT_EQ(GameRecord.initialBoard[28], WKING);

    // Gives White the move first, so that Black to move afterwards is the work of the Starting
    // command.
    ViaButton(CM_BOARDWTURN);
    ViaMenu(CM_BOARDSTARTING);
    EXPECT_EQ(Board(GameStatus.Board), StartBoard());
    EXPECT_EQ(GameStatus.Turn, BLACK);
    EXPECT_EQ(Board(GameRecord.initialBoard), StartBoard());
    EXPECT_EQ(GameRecord.initialSide, BLACK);
    EXPECT_TRUE(GameStatus.SetupMode);
}

TEST_F(CommandsTest, InvertBoardByKeyMenuAndButton) {
    // Each way in turns the board once, so the expected values alternate and a way that did
    // nothing would be noticed.
    ViaKey(Qt::Key_I, Qt::ControlModifier);
    EXPECT_TRUE(GameStatus.InvertBoard);
    ViaMenu(CM_BOARDINVERTBOARD);
    EXPECT_FALSE(GameStatus.InvertBoard);
    ViaButton(CM_BOARDINVERTBOARD);
    EXPECT_TRUE(GameStatus.InvertBoard);
}

// Options and Help popups.

TEST_F(CommandsTest, LevelsThroughTheMenuCheckOneEntryAndApplyToTheNextSearch) {
    // The ids follow each other without a gap, so the level is the id less 253: 256 gives level 3
    // with time 5.
    const struct {
        int id, level, time;
    } levels[] = {{253, 0, 0},  {254, 1, 1},  {255, 2, 2},  {256, 3, 5},
                  {257, 4, 10}, {258, 5, 15}, {259, 6, 30}, {260, 7, 36000000}};
    for (const auto& l : levels) {
        ViaMenu(l.id);
        EXPECT_EQ(GameStatus.Level, l.level);
        EXPECT_EQ(GameStatus.LevelTime, l.time);
        Frame().UpdateCommands();
        // Checks all eight entries after each choice, since a new level must also take the mark
        // from the old one.
        for (const auto& other : levels)
            EXPECT_EQ(MenuItem(other.id)->isChecked(), other.id == l.id) << l.id << other.id;
    }
    ViaMenu(CM_OPTIONSSOUND);
    EXPECT_FALSE(GameStatus.SoundOn);
    EXPECT_EQ(StatusBar->GetText(), "sound disabled");
    Frame().UpdateCommands();
    EXPECT_FALSE(MenuItem(CM_OPTIONSSOUND)->isChecked());
}

TEST_F(CommandsTest, AboutThroughTheMenuShowsItsDialog) {
    // The handler answers the dialog with OK, so the test does not wait for a user.
    platform_testing::AnswerDialogs([](int, QDialog&) { return int(IDOK); });
    ViaMenu(CM_ABOUT);
    EXPECT_EQ(platform_testing::ShownDialogs(), std::vector<int>{IDD_ABOUT});
}

// Enablers.

TEST_F(CommandsTest, EnablersWhileThinkingAndNot) {
    PlayMoves(2);
    ViaKey(Qt::Key_PageUp);  // one move to undo, one to redo
    struct Row {
        int id;
        bool idle, thinking;
    };
    // Exit, Sound and About stay enabled during a search, and Force Move is enabled only then. The
    // four position commands are off in both columns because the game is not in setup mode.
    const Row rows[] = {
        {CM_FILENEW, true, false},
        {CM_FILEOPEN, true, false},
        {CM_FILESAVE, true, false},
        {CM_FILESAVEAS, true, false},
        {CM_FILEEXIT, true, true},
        {CM_MOVESUNDO, true, false},
        {CM_MOVESUNDOALL, true, false},
        {CM_MOVESREDO, true, false},
        {CM_MOVESREDOALL, true, false},
        {CM_MOVESNORMALPLAY, true, false},
        {CM_MOVESTWOPLAYER, true, false},
        {CM_MOVESAUTOPLAY, true, false},
        {CM_BOARDINVERTBOARD, true, false},
        {CM_BOARDSETUP, true, false},
        {CM_BOARDSTARTING, false, false},
        {CM_BOARDCLEAR, false, false},
        {CM_BOARDBTURN, false, false},
        {CM_BOARDWTURN, false, false},
        {CM_ACTIONCOMPUTERGO, true, false},
        {CM_ACTIONFORCEMOVE, false, true},
        {CM_OPTIONSLEVEL0, true, false},
        {CM_OPTIONSLEVEL3, true, false},
        {CM_OPTIONSLEVEL7, true, false},
        {CM_OPTIONSSOUND, true, true},
        {CM_ABOUT, true, true},
    };
    // A failed check must not leave the flag set: closing would wait for a thread forever.
    struct TNotThinkingAtExit {
        // A destructor also runs when a failed ASSERT leaves the test early, which a reset at the
        // end of the test would miss.
        ~TNotThinkingAtExit() { GameStatus.Thinking = false; }
    } notThinkingAtExit;
    for (bool thinking : {false, true}) {
        // Only the flag is set and no thread runs, so the states can be read without a race with a
        // search.
        GameStatus.Thinking = thinking;
        Frame().UpdateCommands();
        for (const Row& r : rows) {
            const bool expected = thinking ? r.thinking : r.idle;
            EXPECT_EQ(MenuItem(r.id)->isEnabled(), expected) << r.id << " thinking " << thinking;
            if (QAction* b = Button(r.id)) {
                EXPECT_EQ(b->isEnabled(), expected) << "button " << r.id;
            }
        }
    }
    // While thinking, keys of the refused commands do nothing; Sound still toggles.
    const int position = GameRecord.position;
    ViaKey(Qt::Key_PageUp);
    ViaKey(Qt::Key_N, Qt::ControlModifier);
    ViaKey(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(GameRecord.position, position);
    EXPECT_EQ(GameRecord.moveCount, 2);
    EXPECT_FALSE(GameStatus.SetupMode);
    ViaMenu(CM_OPTIONSSOUND);
    EXPECT_FALSE(GameStatus.SoundOn);
    EXPECT_EQ(StatusBar->GetText(), "sound disabled");
    ViaMenu(CM_OPTIONSSOUND);
    EXPECT_TRUE(GameStatus.SoundOn);
    // Force Move is enabled at once but only asks for the stop once a move is ready.
    GameStatus.MoveReady = false;
    GameStatus.StopRequest = false;
    ViaKey(Qt::Key_F, Qt::ControlModifier);
    // The key is accepted, but without a ready move there would be nothing to play, so no stop is
    // requested yet.
    EXPECT_FALSE(GameStatus.StopRequest);
    GameStatus.MoveReady = true;
    ViaButton(CM_ACTIONFORCEMOVE);
    EXPECT_TRUE(GameStatus.StopRequest);
    GameStatus.MoveReady = false;
    GameStatus.StopRequest = false;
    GameStatus.Thinking = false;
}

// quorl FILE.

TEST(QuorlCommandLine, AGameFileOrPdnFileNamedAtStartIsOpened) {
    QTemporaryDir dir;
    for (const char* name : {"start.qrl", "start.pdn"}) {
        SCOPED_TRACE(name);
        // There is no fixture here, so each round clears the state the previous run of the program
        // left behind.
        ResetGameStatus();
        platform_testing::ClearRecords();
        const std::string path = dir.filePath(name).toStdString();
        {
            Game game;
            int board[BOARD_SIZE];
            TMoveGenerator.InitBoard(board);
            game.InitGame(board, BLACK);
            TMoveList list;
            TMoveGenerator.MakeMoveList(board, BLACK, &list);
            game.AddMove(list.Moves[0]);
            std::ofstream out(path, std::ios::binary);
            // Tells the two names apart by their last letter, n for start.pdn and l for start.qrl.
            if (path.back() == 'n')
                WritePdn(game, out);
            else
                out << game;
        }
        int moves = -1, turn = -1;
        bool untitled = true;
        // Set before OwlMain, because that call returns only when the program ends. The timer
        // fires inside its event loop, copies the values while the window exists, and then sends
        // Exit so that OwlMain can return.
        QTimer::singleShot(50, [&] {
            moves = GameRecord.moveCount;
            turn = GameStatus.Turn;
            untitled = MainWindowPtr->Untitled;
            MainWindowPtr->GetFrame()->Dispatch(CM_FILEEXIT);
        });
        std::string arg0 = "quorl", arg1 = path;
        // argv has to point to writable text and end with a null pointer; the two strings own that
        // text for the length of the call.
        char* argv[] = {arg0.data(), arg1.data(), nullptr};
        EXPECT_EQ(OwlMain(2, argv), 0);
        EXPECT_EQ(moves, 1);
        EXPECT_EQ(turn, WHITE);  // shown after its last move
        EXPECT_FALSE(untitled);
        EXPECT_TRUE(platform_testing::ShownMessageBoxes().empty());
    }
    // Leaves a clean game state for the tests that follow in the same process.
    ResetGameStatus();
}

}  // namespace
