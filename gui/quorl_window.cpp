// The board window: its construction, closing, painting, and what the game shows through it.
#include "gui/quorl_window.h"

#include <cstring>

#include "core/movegen.h"
#include "gui/analysis_pane.h"
#include "gui/board_speech.h"
#include "gui/command_ids.h"
#include "gui/game_end.h"
#include "gui/game_status.h"
#include "gui/graphics.h"
#include "gui/program_objects.h"
#include "gui/thinking.h"
#include "platform/application.h"
#include "platform/gadgets.h"
#include "platform/mailbox.h"
#include "platform/system.h"
#include "record/game.h"

// The game the window shows; the thinking thread plays its moves into it too.
TGameControl GameControl(GameStatus, GameRecord);
TQuorlWindow* MainWindowPtr = nullptr;

namespace {

const TResponseEntry<TQuorlWindow> Responses[] = {
    {CM_FILENEW, &TQuorlWindow::CmFileNew, &TQuorlWindow::CeNotThinking},
    {CM_FILEOPEN, &TQuorlWindow::CmFileOpen, &TQuorlWindow::CeNotThinking},
    {CM_FILESAVE, &TQuorlWindow::CmFileSave, &TQuorlWindow::CeNotThinking},
    {CM_FILESAVEAS, &TQuorlWindow::CmFileSaveAs, &TQuorlWindow::CeNotThinking},
    {CM_FILEEXIT, &TQuorlWindow::CmFileExit, nullptr},
    {CM_MOVESUNDO, &TQuorlWindow::CmMovesUndo, &TQuorlWindow::CeMovesUndo},
    {CM_MOVESUNDOALL, &TQuorlWindow::CmMovesUndoAll, &TQuorlWindow::CeMovesUndo},
    {CM_MOVESREDO, &TQuorlWindow::CmMovesRedo, &TQuorlWindow::CeMovesRedo},
    {CM_MOVESREDOALL, &TQuorlWindow::CmMovesRedoAll, &TQuorlWindow::CeMovesRedo},
    {CM_MOVESNORMALPLAY, &TQuorlWindow::CmMovesNormalPlay, &TQuorlWindow::CeMovesNormalPlay},
    {CM_MOVESTWOPLAYER, &TQuorlWindow::CmMovesTwoPlayer, &TQuorlWindow::CeMovesTwoPlayer},
    {CM_MOVESAUTOPLAY, &TQuorlWindow::CmMovesAutoPlay, &TQuorlWindow::CeMovesAutoPlay},
    {CM_BOARDINVERTBOARD, &TQuorlWindow::CmBoardInvertBoard, &TQuorlWindow::CeNotThinking},
    {CM_BOARDSETUP, &TQuorlWindow::CmBoardSetup, &TQuorlWindow::CeBoardSetup},
    {CM_BOARDSTARTING, &TQuorlWindow::CmBoardStarting, &TQuorlWindow::CeBoardStarting},
    {CM_BOARDCLEAR, &TQuorlWindow::CmBoardClear, &TQuorlWindow::CeBoardClear},
    {CM_BOARDBTURN, &TQuorlWindow::CmBoardBTurn, &TQuorlWindow::CeBoardBTurn},
    {CM_BOARDWTURN, &TQuorlWindow::CmBoardWTurn, &TQuorlWindow::CeBoardWTurn},
    {CM_ACTIONCOMPUTERGO, &TQuorlWindow::CmActionComputerGo, &TQuorlWindow::CeNotThinking},
    {CM_ACTIONFORCEMOVE, &TQuorlWindow::CmActionForceMove, &TQuorlWindow::CeThinking},
    {CM_OPTIONSLEVEL0, &TQuorlWindow::CmOptionsLevel0, &TQuorlWindow::CeOptionsLevel0},
    {CM_OPTIONSLEVEL1, &TQuorlWindow::CmOptionsLevel1, &TQuorlWindow::CeOptionsLevel1},
    {CM_OPTIONSLEVEL2, &TQuorlWindow::CmOptionsLevel2, &TQuorlWindow::CeOptionsLevel2},
    {CM_OPTIONSLEVEL3, &TQuorlWindow::CmOptionsLevel3, &TQuorlWindow::CeOptionsLevel3},
    {CM_OPTIONSLEVEL4, &TQuorlWindow::CmOptionsLevel4, &TQuorlWindow::CeOptionsLevel4},
    {CM_OPTIONSLEVEL5, &TQuorlWindow::CmOptionsLevel5, &TQuorlWindow::CeOptionsLevel5},
    {CM_OPTIONSLEVEL6, &TQuorlWindow::CmOptionsLevel6, &TQuorlWindow::CeOptionsLevel6},
    {CM_OPTIONSLEVEL7, &TQuorlWindow::CmOptionsLevel7, &TQuorlWindow::CeOptionsLevel7},
    {CM_OPTIONSSOUND, &TQuorlWindow::CmOptionsSound, &TQuorlWindow::CeOptionsSound},
    {CM_OPTIONSSTRONGENGINE, &TQuorlWindow::CmOptionsStrongEngine,
     &TQuorlWindow::CeOptionsStrongEngine},
    {CM_ABOUT, &TQuorlWindow::CmAbout, nullptr},
    {CM_GAMERESIGN, &TQuorlWindow::CmGameResign, &TQuorlWindow::CeGameResignOrOfferDraw},
    {CM_GAMEOFFERDRAW, &TQuorlWindow::CmGameOfferDraw, &TQuorlWindow::CeGameResignOrOfferDraw},
    {CM_VIEWMOVELIST, &TQuorlWindow::CmViewMoveList, &TQuorlWindow::CeViewMoveList},
    {CM_VIEWSQUARENUMBERS, &TQuorlWindow::CmViewSquareNumbers, &TQuorlWindow::CeViewSquareNumbers},
    {CM_VIEWLASTMOVE, &TQuorlWindow::CmViewLastMove, &TQuorlWindow::CeViewLastMove},
    {CM_GAMEDETAILS, &TQuorlWindow::CmGameDetails, &TQuorlWindow::CeNotThinking},
    {CM_NEWFROMOPENING, &TQuorlWindow::CmNewFromOpening, &TQuorlWindow::CeNotThinking},
    {CM_VIEWANALYSIS, &TQuorlWindow::CmViewAnalysis, &TQuorlWindow::CeViewAnalysis},
    {CM_HINT, &TQuorlWindow::CmHint, &TQuorlWindow::CeHint},
};

}  // namespace

TQuorlWindow::TQuorlWindow(TWindow* parent)
    : TWindow(parent, nullptr),
      TBoardFocus{Widget(), InternalSquare(11), 0},
      FileData(nullptr),
      Changed(GameControl.Changed),
      Untitled(GameControl.Untitled) {
    Changed = false;
    Untitled = true;
    FileData = new TOpenSaveDialog::TData(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                                          "Checkers Game (*.qrl)|*.qrl|PDN Game (*.pdn)|*.pdn|",
                                          nullptr, "", "*.qrl");
    SetBkgndColor(RGB(128, 128, 128));
    MainWindowPtr = this;
    GameControl.SetView(this);
    TMoveGenerator.InitBoard(GameStatus.Board);
    GameRecord.InitGame(GameStatus.Board, BLACK);
    GameControl.ForgetEnding();
    AttachAccessibleBoard(*this);
    // The board's aids as a fresh start has them: no numbers, no move to mark yet.
    Driver.ShowNumbers = false;
    Driver.MarkedFrom = Driver.MarkedTo = 0;
}

TQuorlWindow::~TQuorlWindow() {
    delete FileData;
    if (&GameControl.View() == this) GameControl.SetView(nullptr);
    DetachAccessibleBoard(*this);
    AnalysisPane.Attach(nullptr);
    if (MainWindowPtr == this) MainWindowPtr = nullptr;
}

bool TQuorlWindow::Find(unsigned id, TCommandResponse& response) {
    // The window's own commands come first; the base class is asked only when the table has no
    // match.
    return FindResponse(this, Responses, id, response) || TWindow::Find(id, response);
}

bool TQuorlWindow::CanClose() {
    // A running search is stopped first and its move played, as Force Move would; the game
    // the question is about is then the one on screen, and after Cancel it goes on from there.
    WaitForThinkingThread();
    if (!Changed) return true;
    switch (MessageBox("Do you wish to save it?", "Game has changed",
                       MB_YESNOCANCEL | MB_ICONQUESTION)) {
        case IDCANCEL:
            return false;
        case IDYES:
            // The user asked to keep the game: unless it is written, nothing may discard it.
            // A cancelled Save as or a failed write is a Cancel of the close, New, Open or
            // Setup position that asked.
            return SaveGame();
        default:
            return true;
    }
}

void TQuorlWindow::EvSize(unsigned sizeType, const TSize& size) {
    TWindow::EvSize(sizeType, size);
    // Paint derives the scale from the client size, so after a resize every square may lie
    // elsewhere and the whole area is redrawn.
    if (sizeType == SIZE_RESTORED) Invalidate(true);
}

void TQuorlWindow::Paint(TDC& dc, bool, TRect&) {
    Driver.SetScale(ClientSize.cx, ClientSize.cy);
    Driver.DrawBoard(dc);
    DrawKeyFrames(dc);
    DrawHintMark(dc);
}

// Draws directly on the window instead of waiting for a repaint. oldBoard has to be a copy taken
// before the change, with the same indexing as Board. When a man moves, its old square is erased
// and its new one, EMPTY before, only gets the piece; a man crowned in place is erased first, then
// drawn as a king.
void TQuorlWindow::UpdateBoard(const int* oldBoard) {
    TClientDC dc(*this);
    for (int s = 10; s <= 44; s++) {
        if (GameStatus.Board[s] == oldBoard[s]) continue;
        if (oldBoard[s] != EMPTY) Driver.EraseSquare(dc, s);
        Driver.DrawPiece(s, dc, GameStatus.Board[s]);
    }
}

// What the game shows.

void TQuorlWindow::ShowText(const char* text) {
    if (StatusBar) StatusBar->SetText(text);
    // What changes the whole position is said with the side to move; the end of the game as
    // it is. From the thinking thread only the end comes here, among the computer's texts.
    if (std::strcmp(text, "White wins") == 0 || std::strcmp(text, "Black wins") == 0) {
        Announce(text[0] == 'W' ? "white wins" : "black wins");
        return;
    }
    // A draw, a resignation or a declined offer.
    if (const std::string spoken = EndingSpoken(text); !spoken.empty()) {
        Announce(spoken);
        return;
    }
    // A jump from the move list: where it went and who is to move.
    if (std::strncmp(text, "position ", 9) == 0) {
        Announce(std::string(text) + "; " + SideName(GameStatus.Turn) + " to move");
        return;
    }
    for (const char* jump : {"undo", "redo", "new game", "game loaded"})
        if (std::strncmp(text, jump, std::strlen(jump)) == 0)
            Announce(std::string(text) + "; " + TurnText(GameRecord, GameStatus.Turn));
}

void TQuorlWindow::ShowBoard() {
    Invalidate(true);
    BoardShown();
}

// Board must already hold the new position, since the squares to redraw are found by comparing it
// with oldBoard.
void TQuorlWindow::ShowChangedSquares(const int* oldBoard) {
    UpdateBoard(oldBoard);
    BoardShown();
}

// MakeMoveShowMove calls this on the window's thread after PlayMove has changed Board. ShowMove
// must have run before, because it composes moveAnnouncement_; otherwise the previous move would
// be announced again.
void TQuorlWindow::ShowMovePlayed() {
    // A repaint during the animation drew the board without the move; this one has it.
    Invalidate(false);
    BoardShown();
    Announce(moveAnnouncement_);
}

void TQuorlWindow::ShowFileError(const char* text) {
    MessageBox(text, "File Error", MB_OK | MB_ICONEXCLAMATION);
}

void TQuorlWindow::ShowNotice(const char* text) {
    MessageBox(text, "Information", MB_OK | MB_ICONINFORMATION);
}

int TQuorlWindow::ChooseGame(const std::vector<std::string>& games) {
    const std::string prompt =
        "The file holds " + std::to_string(games.size()) + " games. Which one do you wish to open?";
    return TChoiceDialog(this, "Open", prompt, games).Execute();
}

// Returns at once, before there is a move: the thread delivers it later through ShowMove and
// ShowMovePlayed. A call while Thinking is set does nothing.
void TQuorlWindow::StartComputer() {
    StartThinkingMove();
}

void TQuorlWindow::ShowThinking() {
    AnalysisPane.BeginSearch(GameStatus.Turn, false, GameStatus.PlayMode);
    mailbox::Post([] {
        if (MainWindowPtr) MainWindowPtr->SetCursor(nullptr, IDC_ARROW);
    });
}

void TQuorlWindow::OnWindowThread(const std::function<void()>& task) {
    // Call is used here, not Post, because the caller must not go on before the task is done:
    // MakeMoveShowMove's task holds a pointer to the caller's move buffer. For the same reason the
    // window's thread has to keep serving the mailbox while it waits for the thinking thread, as
    // WaitForThinkingThread does, or each would wait for the other.
    mailbox::Call(task);
}
