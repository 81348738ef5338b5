#pragma once

#include <string>

#include "core/notation.h"
#include "gui/accessibility.h"
#include "gui/game_control.h"
#include "platform/dialogs.h"
#include "platform/window.h"

class TListPanel;
class TTextPanel;

// The board window: fills the frame's client area, draws the board and answers every
// command of the menu, the accelerators and the toolbar. The game itself is GameControl's:
// the handlers translate events into its calls, and the window shows what it is told.
class TQuorlWindow : public TWindow, public TGameView, public TBoardFocus {
  public:
    explicit TQuorlWindow(TWindow* parent = nullptr);
    ~TQuorlWindow() override;

    bool CanClose() override;
    void Paint(TDC& dc, bool erase, TRect& rect) override;
    void EvSize(unsigned sizeType, const TSize& size) override;
    bool Find(unsigned id, TCommandResponse& response) override;

    // Mouse entry: moves by dragging (or one press for a piece with one move), and in setup
    // mode editing the position square by square.
    void EvLButtonDown(unsigned modKeys, const TPoint& point) override;
    void EvLButtonUp(unsigned modKeys, const TPoint& point) override;
    void EvMouseMove(unsigned modKeys, const TPoint& point) override;
    void EvRButtonDown(unsigned modKeys, const TPoint& point) override;
    void EvLButtonDblClk(unsigned modKeys, const TPoint& point) override;
    void EvRButtonDblClk(unsigned modKeys, const TPoint& point) override;

    // Keyboard entry: a square cursor that lifts and drops a piece as the mouse does, moves
    // typed in the notation, setup edits, and keys that read the position aloud.
    void EvKeyDown(unsigned key, unsigned modKeys) override;
    void EvChar(unsigned ch, unsigned modKeys) override;
    // The cursor (KeyCursor, TBoardFocus's) is drawn once a key has moved or used it.
    bool KeyCursorShown = false;
    // The move being typed.
    std::string TypedMove;
    // Tells a screen reader, and no one else.
    void Announce(const std::string& text);

    // Shows a legal move of Turn step by step and applies it to Board; Turn and the record
    // stay. From the window's thread or the thinking thread.
    void MakeMoveShowMove(int* move);

    // What the game shows (TGameView).
    void ShowText(const char* text) override;
    void ShowBoard() override;
    void ShowChangedSquares(const int* oldBoard) override;
    void ShowMove(const int* move) override;
    void ShowMovePlayed() override;
    void ShowRecord() override;
    void ShowFileError(const char* text) override;
    void ShowNotice(const char* text) override;
    int ChooseGame(const std::vector<std::string>& games) override;
    void StartComputer() override;
    void ShowThinking() override;
    void OnWindowThread(const std::function<void()>& task) override;
    bool AskDraw(TPlayer offering) override;
    void ShowDetails() override;
    void ShowSearchProgress(const TSearchProgress& progress) override;
    void ShowSearchDone(const TSearchResult& result, const TPosition& searched) override;
    void ShowHint(const int* move) override;

    // Redraws the squares where Board of GameStatus differs from the old position.
    void UpdateBoard(const int* oldBoard);

    // Commands.
    void CmFileNew();
    void CmFileOpen();
    void CmFileSave();
    void CmFileSaveAs();
    void CmFileExit();
    void CmMovesUndo();
    void CmMovesUndoAll();
    void CmMovesRedo();
    void CmMovesRedoAll();
    void CmMovesNormalPlay();
    void CmMovesTwoPlayer();
    void CmMovesAutoPlay();
    void CmBoardInvertBoard();
    void CmBoardSetup();
    void CmBoardStarting();
    void CmBoardClear();
    void CmBoardBTurn();
    void CmBoardWTurn();
    void CmActionComputerGo();
    void CmActionForceMove();
    void CmOptionsLevel0();
    void CmOptionsLevel1();
    void CmOptionsLevel2();
    void CmOptionsLevel3();
    void CmOptionsLevel4();
    void CmOptionsLevel5();
    void CmOptionsLevel6();
    void CmOptionsLevel7();
    void CmOptionsSound();
    void CmOptionsStrongEngine();
    void CmAbout();
    void CmGameResign();
    void CmGameOfferDraw();
    void CmViewMoveList();
    void CmViewSquareNumbers();
    void CmViewLastMove();

    // Their enablers.
    void CeNotThinking(TCommandEnabler& ce);
    void CeThinking(TCommandEnabler& ce);
    void CeMovesUndo(TCommandEnabler& ce);
    void CeMovesRedo(TCommandEnabler& ce);
    void CeMovesNormalPlay(TCommandEnabler& ce);
    void CeMovesTwoPlayer(TCommandEnabler& ce);
    void CeMovesAutoPlay(TCommandEnabler& ce);
    void CeBoardSetup(TCommandEnabler& ce);
    void CeBoardStarting(TCommandEnabler& ce);
    void CeBoardClear(TCommandEnabler& ce);
    void CeBoardBTurn(TCommandEnabler& ce);
    void CeBoardWTurn(TCommandEnabler& ce);
    void CeOptionsLevel0(TCommandEnabler& ce);
    void CeOptionsLevel1(TCommandEnabler& ce);
    void CeOptionsLevel2(TCommandEnabler& ce);
    void CeOptionsLevel3(TCommandEnabler& ce);
    void CeOptionsLevel4(TCommandEnabler& ce);
    void CeOptionsLevel5(TCommandEnabler& ce);
    void CeOptionsLevel6(TCommandEnabler& ce);
    void CeOptionsLevel7(TCommandEnabler& ce);
    void CeOptionsSound(TCommandEnabler& ce);
    void CeGameResignOrOfferDraw(TCommandEnabler& ce);
    void CeOptionsStrongEngine(TCommandEnabler& ce);
    void CeViewMoveList(TCommandEnabler& ce);
    void CeViewSquareNumbers(TCommandEnabler& ce);
    void CeViewLastMove(TCommandEnabler& ce);

    // The move list beside the board, given by the frame's maker; nullptr without one.
    void AttachMoveList(TListPanel* panel);
    TListPanel* MoveList = nullptr;
    // The list's choice: the position after the first ply moves, as Undo and Redo go there.
    void GoToMove(int ply);
    // The squares of the move that led to the position shown are marked.
    bool ShowLastMove = true;

    // The game file named in FileData; SaveFile is false when nothing was written.
    bool SaveFile();
    void OpenFile();
    // Save and Save as: false when the game was not written (the dialog cancelled, or the
    // file could not be written).
    bool SaveGame();
    bool SaveGameAs();

    // Game details, the openings, the analysis pane and hints (view_commands.cpp).
    void CmGameDetails();
    void CmNewFromOpening();
    void CmViewAnalysis();
    void CmHint();
    void CeViewAnalysis(TCommandEnabler& ce);
    void CeHint(TCommandEnabler& ce);
    // The analysis pane beside the board, given by the frame's maker.
    void AttachAnalysis(TTextPanel* panel);
    // The frame's title: the program's, then the game's details when it has any.
    void ShowTitle();
    // The key that reads the analysis: its score and best line.
    void ReadAnalysis();
    // The hint's origin and destination, framed on the board until the position changes; 0
    // when there is none.
    int HintFrom = 0;
    int HintTo = 0;
    void DrawHintMark(TDC& dc);
    void ForgetHint();

    TOpenSaveDialog::TData* FileData;
    // The game's own flags (GameControl's), under the window's names.
    bool& Changed;
    bool& Untitled;

  private:
    // Setup mode: the left or right button on the point.
    void EditSquares(const TPoint& point, bool left);
    // A press while a drag is still on ends the drag first.
    void PutLiftedPieceBack();

    // A command that leaves the position on screen puts a dragged piece back first, so that
    // the drop cannot play a move of the position that was left.
    void EndDrag();
    void CeLevel(TCommandEnabler& ce, int level);

    // The keyboard's part.
    void MoveKeyCursor(int square);
    void PressSquare(bool shift);
    void PlayTypedMove();
    void ReadKey(unsigned ch);
    // The cursor to the square whose number was typed.
    void GoToTypedSquare();
    // The marks follow the record's place and the toggle.
    void MarkLastMove();
    // The frames of the cursor and the lifted piece over what is drawn.
    void DrawKeyFrames(TDC& dc);
    // After every change of the board: a lifted piece is put back, the cells say what is on
    // them.
    void BoardShown();
    // The move ShowMove shows, announced once it is on the board.
    std::string moveAnnouncement_;
};

// The one board window, nullptr while there is none (quorl_window.cpp).
extern TQuorlWindow* MainWindowPtr;
