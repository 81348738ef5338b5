// The command adapter: each handler puts a dragged piece back where the position changes,
// asks the questions and shows the dialogs, and leaves the game to GameControl.
#include "gui/command_ids.h"
#include "gui/game_control.h"
#include "gui/game_status.h"
#include "gui/quorl_window.h"
#include "platform/dialogs.h"
#include "platform/system.h"
#include "record/game.h"

// A MouseCursor of IDC_WHITEMAN marks a drag in progress. With any other value nothing happens, so
// handlers may call this without asking first. The mark is cleared only after the piece is back.
void TQuorlWindow::EndDrag() {
    if (GameStatus.MouseCursor != IDC_WHITEMAN) return;
    PutLiftedPieceBack();
    GameStatus.MouseCursor = 0;
    SetCursor(nullptr, IDC_ARROW);
}

// Game popup.

void TQuorlWindow::CmFileNew() {
    if (GameStatus.Thinking) return;
    EndDrag();
    // A refusal here leaves the game as it was, though a drag has already ended.
    if (!CanClose()) return;
    GameControl.NewGame();
}

void TQuorlWindow::CmFileOpen() {
    if (GameStatus.Thinking) return;
    EndDrag();
    if (!CanClose()) return;
    // When no game of a collection is chosen, the game stays under its own name.
    const std::string before = FileData->FileName;
    if (TFileOpenDialog(this, *FileData).Execute() == IDOK) {
        OpenFile();
        // The control sets NoneChosen when the list of a file with several games is left without a
        // choice. It has then changed neither the record nor the collection, so the old name still
        // belongs to the game.
        if (GameControl.NoneChosen) FileData->FileName = before;
    }
}

void TQuorlWindow::OpenFile() {
    GameControl.OpenFile(FileData->FileName);
}

void TQuorlWindow::CmFileSave() {
    if (GameStatus.Thinking) return;
    SaveGame();
}

void TQuorlWindow::CmFileSaveAs() {
    if (GameStatus.Thinking) return;
    SaveGameAs();
}

// False means that the dialog was cancelled or the write failed, so a caller must not take the
// game as saved. Untitled is set by a new game, by switching setup mode and by a PDN file that
// could not be read.
bool TQuorlWindow::SaveGame() {
    return Untitled ? SaveGameAs() : SaveFile();
}

bool TQuorlWindow::SaveGameAs() {
    // An untitled game is offered no name; a cancelled dialog gives back the name the next
    // Open starts from.
    const std::string before = FileData->FileName;
    if (Untitled) FileData->FileName.clear();
    if (TFileSaveDialog(this, *FileData).Execute() != IDOK) {
        FileData->FileName = before;
        return false;
    }
    return SaveFile();
}

bool TQuorlWindow::SaveFile() {
    return GameControl.SaveFile(FileData->FileName);
}

void TQuorlWindow::CmFileExit() {
    PostQuitMessage(0);
}

// Moves popup.

void TQuorlWindow::CmMovesUndo() {
    if (GameStatus.Thinking) return;
    EndDrag();
    // At the start of the game the target would be -1. The control clamps it to 0, so an undo too
    // many leaves the position alone.
    GameControl.Undo();
}
void TQuorlWindow::CmMovesUndoAll() {
    if (GameStatus.Thinking) return;
    EndDrag();
    GameControl.UndoAll();
}
void TQuorlWindow::CmMovesRedo() {
    if (GameStatus.Thinking) return;
    EndDrag();
    GameControl.Redo();
}
void TQuorlWindow::CmMovesRedoAll() {
    if (GameStatus.Thinking) return;
    EndDrag();
    GameControl.RedoAll();
}

// Needs no test for thinking here, as SetPlayMode returns at once during a search. Outside one it
// also leaves setup mode, and the record then starts from the position on screen.
void TQuorlWindow::CmMovesNormalPlay() {
    GameControl.SetPlayMode(NormalPlay);
}

void TQuorlWindow::CmMovesTwoPlayer() {
    GameControl.SetPlayMode(TwoPlayer);
}

// Unlike the other two modes this one starts the computer at once, so a dragged piece has to be
// back first.
void TQuorlWindow::CmMovesAutoPlay() {
    if (GameStatus.Thinking) return;
    EndDrag();
    GameControl.SetPlayMode(AutoPlay);
}

// Board popup.

void TQuorlWindow::CmBoardInvertBoard() {
    // Allowed while the computer thinks, because only the view's orientation changes. The
    // announcement below reads the flag after it was switched.
    GameControl.InvertBoard();
    // The cells move under a screen reader's fingers: it is told how the board stands now.
    Announce(GameStatus.InvertBoard ? "board inverted, black at the top, 1 at the top left"
                                    : "board upright, black at the bottom, 1 at the bottom right");
}

void TQuorlWindow::CmBoardSetup() {
    if (GameStatus.Thinking) return;
    EndDrag();
    // Only entering setup mode asks about the current game, because entering empties the record.
    // Leaving it starts a new record from the board as set up, with nothing to ask about.
    if (!GameStatus.SetupMode && !CanClose()) return;
    SetCursor(nullptr, IDC_ARROW);
    GameControl.ToggleSetupMode();
}

// This command, like Clear and the two side commands below, does nothing outside setup mode: the
// control tests the mode itself, whatever the menu shows.
void TQuorlWindow::CmBoardStarting() {
    GameControl.SetupStartingPosition();
}

void TQuorlWindow::CmBoardClear() {
    GameControl.ClearBoard();
}

void TQuorlWindow::CmBoardBTurn() {
    GameControl.SetSideToMove(BLACK);
}

void TQuorlWindow::CmBoardWTurn() {
    GameControl.SetSideToMove(WHITE);
}

// Action popup.

void TQuorlWindow::CmActionComputerGo() {
    if (GameStatus.Thinking) return;
    EndDrag();
    // In setup mode the control first leaves it, so the computer moves from the position just set
    // up.
    GameControl.ComputerGo();
}

// Has no test for thinking, since it matters only during a search. The control asks for the stop
// only when a move is ready; a request made earlier is dropped, not remembered.
void TQuorlWindow::CmActionForceMove() {
    GameControl.ForceMove();
}

// Options popup.

void TQuorlWindow::CmOptionsLevel0() {
    // SetLevel takes the time limit from the level's table entry along with the number, and
    // ignores a number outside the table.
    GameControl.SetLevel(0);
}
void TQuorlWindow::CmOptionsLevel1() {
    GameControl.SetLevel(1);
}
void TQuorlWindow::CmOptionsLevel2() {
    GameControl.SetLevel(2);
}
void TQuorlWindow::CmOptionsLevel3() {
    GameControl.SetLevel(3);
}
void TQuorlWindow::CmOptionsLevel4() {
    GameControl.SetLevel(4);
}
void TQuorlWindow::CmOptionsLevel5() {
    GameControl.SetLevel(5);
}
void TQuorlWindow::CmOptionsLevel6() {
    GameControl.SetLevel(6);
}
void TQuorlWindow::CmOptionsLevel7() {
    GameControl.SetLevel(7);
}

void TQuorlWindow::CmOptionsSound() {
    GameControl.ToggleSound();
}

// Switching to the strong engine can fail for want of memory. The classic engine then stays chosen
// and the view shows the reason.
void TQuorlWindow::CmOptionsStrongEngine() {
    GameControl.ToggleStrongEngine();
}

// Help popup.

void TQuorlWindow::CmAbout() {
    TDialog(this, IDD_ABOUT).Execute();
}

// Enablers.

void TQuorlWindow::CeNotThinking(TCommandEnabler& ce) {
    // The handlers that must not run during a search test Thinking again for themselves, or the
    // control does, so the rule does not rest on the menu alone.
    ce.Enable(!GameStatus.Thinking);
}

void TQuorlWindow::CeThinking(TCommandEnabler& ce) {
    ce.Enable(GameStatus.Thinking);
}

// Possible when no search runs and at least one move has been played up to the position on screen.
// Redo below needs recorded moves after that position instead.
void TQuorlWindow::CeMovesUndo(TCommandEnabler& ce) {
    ce.Enable(GameControl.CanUndo());
}

void TQuorlWindow::CeMovesRedo(TCommandEnabler& ce) {
    ce.Enable(GameControl.CanRedo());
}

// The mark follows Status.PlayMode, not the last command chosen: when the computer's moves end,
// the control sets NormalPlay and the mark comes back here.
void TQuorlWindow::CeMovesNormalPlay(TCommandEnabler& ce) {
    ce.Enable(!GameStatus.Thinking);
    ce.SetCheck(GameStatus.PlayMode == NormalPlay ? TCommandEnabler::Checked
                                                  : TCommandEnabler::Unchecked);
}

void TQuorlWindow::CeMovesTwoPlayer(TCommandEnabler& ce) {
    ce.Enable(!GameStatus.Thinking);
    ce.SetCheck(GameStatus.PlayMode == TwoPlayer ? TCommandEnabler::Checked
                                                 : TCommandEnabler::Unchecked);
}

void TQuorlWindow::CeMovesAutoPlay(TCommandEnabler& ce) {
    ce.Enable(!GameStatus.Thinking);
    ce.SetCheck(GameStatus.PlayMode == AutoPlay ? TCommandEnabler::Checked
                                                : TCommandEnabler::Unchecked);
}

// Stays enabled in setup mode, since the same command is the way out of it.
void TQuorlWindow::CeBoardSetup(TCommandEnabler& ce) {
    ce.Enable(!GameStatus.Thinking);
    ce.SetCheck(GameStatus.SetupMode ? TCommandEnabler::Checked : TCommandEnabler::Unchecked);
}

void TQuorlWindow::CeBoardStarting(TCommandEnabler& ce) {
    ce.Enable(GameStatus.SetupMode);
}

void TQuorlWindow::CeBoardClear(TCommandEnabler& ce) {
    ce.Enable(GameStatus.SetupMode);
}

// The mark shows the side to move in play as well, when the command itself is disabled.
void TQuorlWindow::CeBoardBTurn(TCommandEnabler& ce) {
    ce.Enable(GameStatus.SetupMode);
    ce.SetCheck(GameStatus.Turn == BLACK ? TCommandEnabler::Checked : TCommandEnabler::Unchecked);
}

void TQuorlWindow::CeBoardWTurn(TCommandEnabler& ce) {
    ce.Enable(GameStatus.SetupMode);
    ce.SetCheck(GameStatus.Turn == WHITE ? TCommandEnabler::Checked : TCommandEnabler::Unchecked);
}

// Shared by the eight level commands. Exactly the one whose number equals Status.Level is marked,
// so the numbers passed here must match those of the handlers above.
void TQuorlWindow::CeLevel(TCommandEnabler& ce, int level) {
    ce.Enable(!GameStatus.Thinking);
    ce.SetCheck(GameStatus.Level == level ? TCommandEnabler::Checked : TCommandEnabler::Unchecked);
}

void TQuorlWindow::CeOptionsLevel0(TCommandEnabler& ce) {
    CeLevel(ce, 0);
}
void TQuorlWindow::CeOptionsLevel1(TCommandEnabler& ce) {
    CeLevel(ce, 1);
}
void TQuorlWindow::CeOptionsLevel2(TCommandEnabler& ce) {
    CeLevel(ce, 2);
}
void TQuorlWindow::CeOptionsLevel3(TCommandEnabler& ce) {
    CeLevel(ce, 3);
}
void TQuorlWindow::CeOptionsLevel4(TCommandEnabler& ce) {
    CeLevel(ce, 4);
}
void TQuorlWindow::CeOptionsLevel5(TCommandEnabler& ce) {
    CeLevel(ce, 5);
}
void TQuorlWindow::CeOptionsLevel6(TCommandEnabler& ce) {
    CeLevel(ce, 6);
}
void TQuorlWindow::CeOptionsLevel7(TCommandEnabler& ce) {
    CeLevel(ce, 7);
}

void TQuorlWindow::CeOptionsSound(TCommandEnabler& ce) {
    // Enabled during a search too, as the handler only flips a flag and shows a text.
    ce.Enable(true);
    ce.SetCheck(GameStatus.SoundOn ? TCommandEnabler::Checked : TCommandEnabler::Unchecked);
}

// The engine is the search's while it thinks.
void TQuorlWindow::CeOptionsStrongEngine(TCommandEnabler& ce) {
    ce.Enable(!GameStatus.Thinking);
    // When the strong engine cannot be prepared the flag is unchanged, and so is this mark.
    ce.SetCheck(GameStatus.StrongEngine ? TCommandEnabler::Checked : TCommandEnabler::Unchecked);
}
