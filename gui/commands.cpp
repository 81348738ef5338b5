// The board window's commands and their enablers.
#include <cstdio>
#include <fstream>

#include "command_ids.h"
#include "gadgets.h"
#include "game.h"
#include "game_status.h"
#include "gamefile.h"
#include "globals.h"
#include "quorl_window.h"
#include "searcher.h"
#include "system.h"

namespace {

void Show(const char* text) {
    if (StatusBar) StatusBar->SetText(text);
}

}  // namespace

// Game popup.

void TQuorlWindow::CmFileNew() {}

void TQuorlWindow::CmFileOpen() {}

void TQuorlWindow::OpenFile() {}

void TQuorlWindow::CmFileSave() {
    if (GameStatus.Thinking) return;
    if (Untitled)
        CmFileSaveAs();
    else
        SaveFile();
}

void TQuorlWindow::CmFileSaveAs() {
    if (GameStatus.Thinking) return;
    if (Untitled) FileData->FileName.clear();
    if (TFileSaveDialog(this, *FileData).Execute() == IDOK) SaveFile();
}

void TQuorlWindow::SaveFile() {
    std::ofstream out(FileData->FileName, std::ios::binary | std::ios::trunc);
    if (!out) {
        MessageBox("Unable to save file", "File Error", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    out << GameRecord;
    // A write that failed (a full disk) must not mark the game as saved.
    out.close();
    if (!out) {
        MessageBox("Unable to save file", "File Error", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, "game saved ~ %d moves", GameRecord.moveCount);
    Show(text);
    Changed = false;
    Untitled = false;
}

void TQuorlWindow::CmFileExit() {
    PostQuitMessage(0);
}

// Moves popup.

void TQuorlWindow::CmMovesUndo() {}
void TQuorlWindow::CmMovesUndoAll() {}
void TQuorlWindow::CmMovesRedo() {}
void TQuorlWindow::CmMovesRedoAll() {}
void TQuorlWindow::CmMovesNormalPlay() {}
void TQuorlWindow::CmMovesTwoPlayer() {}
void TQuorlWindow::CmMovesAutoPlay() {}

// Board popup.

void TQuorlWindow::CmBoardInvertBoard() {
    GameStatus.InvertBoard = !GameStatus.InvertBoard;
    Invalidate(true);
}

void TQuorlWindow::CmBoardSetup() {}
void TQuorlWindow::CmBoardStarting() {}
void TQuorlWindow::CmBoardClear() {}
void TQuorlWindow::CmBoardBTurn() {}
void TQuorlWindow::CmBoardWTurn() {}

// Action popup.

void TQuorlWindow::CmActionComputerGo() {}
void TQuorlWindow::CmActionForceMove() {}

// Options popup.

void TQuorlWindow::SetLevel(int level) {
    GameStatus.Level = level;
    GameStatus.LevelTime = LEVELS[level].TimeLimit;
}

void TQuorlWindow::CmOptionsLevel0() {
    SetLevel(0);
}
void TQuorlWindow::CmOptionsLevel1() {
    SetLevel(1);
}
void TQuorlWindow::CmOptionsLevel2() {
    SetLevel(2);
}
void TQuorlWindow::CmOptionsLevel3() {
    SetLevel(3);
}
void TQuorlWindow::CmOptionsLevel4() {
    SetLevel(4);
}
void TQuorlWindow::CmOptionsLevel5() {
    SetLevel(5);
}
void TQuorlWindow::CmOptionsLevel6() {
    SetLevel(6);
}
void TQuorlWindow::CmOptionsLevel7() {
    SetLevel(7);
}

void TQuorlWindow::CmOptionsSound() {
    GameStatus.SoundOn = !GameStatus.SoundOn;
    Show(GameStatus.SoundOn ? "sound enabled" : "sound disabled");
}

// Help popup.

void TQuorlWindow::CmAbout() {
    TDialog(this, IDD_ABOUT).Execute();
}

// Enablers.

void TQuorlWindow::CeNotThinking(TCommandEnabler& ce) {
    ce.Enable(!GameStatus.Thinking);
}

void TQuorlWindow::CeThinking(TCommandEnabler& ce) {
    ce.Enable(GameStatus.Thinking);
}

void TQuorlWindow::CeMovesUndo(TCommandEnabler& ce) {
    ce.Enable(!GameStatus.Thinking && GameRecord.position > 0);
}

void TQuorlWindow::CeMovesRedo(TCommandEnabler& ce) {
    ce.Enable(!GameStatus.Thinking && GameRecord.position < GameRecord.moveCount);
}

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

void TQuorlWindow::CeBoardBTurn(TCommandEnabler& ce) {
    ce.Enable(GameStatus.SetupMode);
    ce.SetCheck(GameStatus.Turn == BLACK ? TCommandEnabler::Checked : TCommandEnabler::Unchecked);
}

void TQuorlWindow::CeBoardWTurn(TCommandEnabler& ce) {
    ce.Enable(GameStatus.SetupMode);
    ce.SetCheck(GameStatus.Turn == WHITE ? TCommandEnabler::Checked : TCommandEnabler::Unchecked);
}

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
    ce.Enable(true);
    ce.SetCheck(GameStatus.SoundOn ? TCommandEnabler::Checked : TCommandEnabler::Unchecked);
}
