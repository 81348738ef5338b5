// The board window's commands and their enablers.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "command_ids.h"
#include "engine/searcher.h"
#include "gadgets.h"
#include "game_status.h"
#include "gamefile.h"
#include "globals.h"
#include "hashtable.h"
#include "movegen.h"
#include "pdn.h"
#include "quorl_window.h"
#include "record/game.h"
#include "safewrite.h"
#include "system.h"
#include "thinking.h"

namespace {

void Show(const char* text) {
    if (StatusBar) StatusBar->SetText(text);
}

void ShowCount(const char* format, int count) {
    char text[64];
    std::snprintf(text, sizeof text, format, count);
    Show(text);
}

// A name ending in ".pdn", in any case, is a PDN file; every other name a game file.
bool IsPdnName(const std::string& name) {
    if (name.size() < 4) return false;
    std::string end = name.substr(name.size() - 4);
    for (char& c : end) c = char(std::tolower(static_cast<unsigned char>(c)));
    return end == ".pdn";
}

}  // namespace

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
    if (!CanClose()) return;
    Changed = false;
    Untitled = true;
    GameStatus.SetupMode = false;
    TMoveGenerator.InitBoard(GameStatus.Board);
    GameStatus.Turn = BLACK;
    GameRecord.InitGame(GameStatus.Board, BLACK);
    GameStatus.SetPossibleStart();
    Invalidate(true);
    Show("clearing hash table...");
    HashTable->Flush();
    Show("new game");
}

void TQuorlWindow::CmFileOpen() {
    if (GameStatus.Thinking) return;
    EndDrag();
    if (!CanClose()) return;
    if (TFileOpenDialog(this, *FileData).Execute() == IDOK) OpenFile();
}

void TQuorlWindow::OpenFile() {
    std::ifstream in(FileData->FileName, std::ios::binary);
    if (!in) {
        MessageBox("Unable to open file", "File Error", MB_OK | MB_ICONEXCLAMATION);
    } else {
        if (IsPdnName(FileData->FileName)) {
            // Answered as a damaged game file is: the reason, and no moves.
            std::string error;
            if (!ReadPdn(in, GameRecord, error)) {
                const std::string text =
                    "The file you tried to open is not a PDN game Quorl can read.\n" + error;
                MessageBox(text.c_str(), "Information", MB_OK | MB_ICONINFORMATION);
                GameRecord.Flush();
            }
        } else {
            // A damaged file is answered by the reader: its message, and no moves.
            in >> GameRecord;
        }
        CmMovesRedoAll();
        ShowCount("game loaded ~ %d moves", GameRecord.moveCount);
    }
    Changed = false;
    Untitled = false;
    GameStatus.SetupMode = false;
    GameStatus.SetPossibleStart();
    Invalidate(true);
}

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
    // In setup mode the record holds no moves; what is saved is the position being set up,
    // also before its first edit.
    if (GameStatus.SetupMode) GameRecord.InitGame(GameStatus.Board, GameStatus.Turn);
    // The whole file is made first and then put in place of the old one, so that a write
    // that fails half way (a full disk) never spoils a saved game.
    std::ostringstream bytes(std::ios::binary);
    if (IsPdnName(FileData->FileName))
        WritePdn(GameRecord, bytes);
    else
        bytes << GameRecord;
    if (!bytes || !SafeWriteFile(FileData->FileName, bytes.str(), nullptr)) {
        MessageBox("Unable to save file", "File Error", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    ShowCount("game saved ~ %d moves", GameRecord.moveCount);
    Changed = false;
    Untitled = false;
}

void TQuorlWindow::CmFileExit() {
    PostQuitMessage(0);
}

// Moves popup.

// The jumps through the record: the position after the first target moves, redrawn where it
// differs from the one on screen. The recorded moves stay, so a redo remains possible.
void TQuorlWindow::JumpTo(int target, const char* text) {
    if (GameStatus.Thinking) return;
    EndDrag();
    int old[BOARD_SIZE];
    std::copy(GameStatus.Board, GameStatus.Board + BOARD_SIZE, old);
    if (target < 0) target = 0;
    if (target > GameRecord.moveCount) target = GameRecord.moveCount;
    TPlayer side = GameStatus.Turn;
    GameRecord.GoTo(target, GameStatus.Board, &side);
    GameStatus.Turn = side;
    UpdateBoard(old);
    GameStatus.SetPossibleStart();
    Show(text);
}

void TQuorlWindow::CmMovesUndo() {
    JumpTo(GameRecord.position - 1, "undo");
}
void TQuorlWindow::CmMovesUndoAll() {
    JumpTo(0, "undo all");
}
void TQuorlWindow::CmMovesRedo() {
    JumpTo(GameRecord.position + 1, "redo");
}
void TQuorlWindow::CmMovesRedoAll() {
    JumpTo(GameRecord.moveCount, "redo all");
}

void TQuorlWindow::LeaveSetupMode() {
    if (!GameStatus.SetupMode) return;
    GameStatus.SetupMode = false;
    // The game goes on from the position on screen, so that it is what the record replays.
    GameRecord.InitGame(GameStatus.Board, GameStatus.Turn);
}

void TQuorlWindow::CmMovesNormalPlay() {
    if (GameStatus.Thinking) return;
    LeaveSetupMode();
    GameStatus.SetPossibleStart();
    GameStatus.PlayMode = NormalPlay;
}

void TQuorlWindow::CmMovesTwoPlayer() {
    if (GameStatus.Thinking) return;
    LeaveSetupMode();
    GameStatus.SetPossibleStart();
    GameStatus.PlayMode = TwoPlayer;
}

void TQuorlWindow::CmMovesAutoPlay() {
    if (GameStatus.Thinking) return;
    EndDrag();
    LeaveSetupMode();
    GameStatus.PlayMode = AutoPlay;
    StartThinkingMove();
}

// Board popup.

void TQuorlWindow::CmBoardInvertBoard() {
    GameStatus.InvertBoard = !GameStatus.InvertBoard;
    Invalidate(true);
}

void TQuorlWindow::CmBoardSetup() {
    if (GameStatus.Thinking) return;
    EndDrag();
    if (!GameStatus.SetupMode && !CanClose()) return;
    GameStatus.SetupMode = !GameStatus.SetupMode;
    SetCursor(nullptr, IDC_ARROW);
    GameStatus.MouseCursor = 0;
    if (GameStatus.SetupMode) {
        GameRecord.Flush();
    } else {
        // What is on screen, with the side to move, is where the game now starts.
        GameRecord.InitGame(GameStatus.Board, GameStatus.Turn);
        GameStatus.SetPossibleStart();
    }
    Changed = false;
    Untitled = true;
}

void TQuorlWindow::CmBoardStarting() {
    if (!GameStatus.SetupMode) return;
    TMoveGenerator.InitBoard(GameStatus.Board);
    GameStatus.Turn = BLACK;
    GameRecord.InitGame(GameStatus.Board, BLACK);
    Invalidate(true);
}

void TQuorlWindow::CmBoardClear() {
    if (!GameStatus.SetupMode) return;
    for (int s = 10; s <= 44; s++)
        if (IsPiece(GameStatus.Board[s])) GameStatus.Board[s] = EMPTY;
    GameRecord.InitGame(GameStatus.Board, GameStatus.Turn);
    Invalidate(true);
}

void TQuorlWindow::CmBoardBTurn() {
    if (!GameStatus.SetupMode) return;
    GameStatus.Turn = BLACK;
    GameRecord.InitGame(GameStatus.Board, BLACK);
}

void TQuorlWindow::CmBoardWTurn() {
    if (!GameStatus.SetupMode) return;
    GameStatus.Turn = WHITE;
    GameRecord.InitGame(GameStatus.Board, WHITE);
}

// Action popup: with the thinking thread (thinking.cpp).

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
