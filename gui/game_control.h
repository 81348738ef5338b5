#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "core/board.h"
#include "engine/search.h"
#include "gui/game_details.h"
#include "gui/game_end.h"
#include "gui/game_status.h"
#include "record/details.h"
#include "record/pdn.h"

class Game;

// What the game asks of whoever shows it: the board window in quorl, a recording double in
// tests. Every call has a default that shows nothing, so that the game runs without one.
class TGameView {
  public:
    virtual ~TGameView() = default;

    // The status line; also from the thinking thread.
    virtual void ShowText(const char*) {}
    // The whole board anew: a new position, the board turned.
    virtual void ShowBoard() {}
    // The squares where Board differs from the old position.
    virtual void ShowChangedSquares(const int* /*oldBoard*/) {}
    // A legal move of Turn step by step, before it is applied to Board; returns once shown.
    // From the thread that plays the move.
    virtual void ShowMove(const int* /*move*/) {}
    // The move shown is on Board now.
    virtual void ShowMovePlayed() {}
    // The record's moves, or the place in them, changed: a move, a jump, a game begun,
    // opened or set up. On the window's thread.
    virtual void ShowRecord() {}
    // A file that cannot be opened or written ("File Error").
    virtual void ShowFileError(const char*) {}
    // A PDN file that cannot be read, and why.
    virtual void ShowNotice(const char*) {}
    // Which game of a PDN file of several to open, from one line a game ("3. Smith - Jones,
    // Club open, 1-0"): its index, or -1 to open none.
    virtual int ChooseGame(const std::vector<std::string>& /*games*/) { return 0; }
    // Starts the computer's move for Turn in a thread of its own.
    virtual void StartComputer() {}
    // The computer begins a search (from the thinking thread).
    virtual void ShowThinking() {}
    // Runs the task where the game is shown and waits for it: the record and Changed belong
    // to the window's thread.
    virtual void OnWindowThread(const std::function<void()>& task) { task(); }
    // In two-player mode, the other player's answer to the side to move's draw offer.
    virtual bool AskDraw(TPlayer /*offering*/) { return false; }
    // The game's details changed: a new game, one opened, or edited.
    virtual void ShowDetails() {}
    // A search's report while it runs, and its result at its end (from the searching thread).
    virtual void ShowSearchProgress(const TSearchProgress& /*progress*/) {}
    virtual void ShowSearchDone(const TSearchResult& /*result*/, const TPosition& /*searched*/) {}
    // A hint's move for the side to move, searched and not played (the window's thread).
    virtual void ShowHint(const int* /*move*/) {}
};

// The game quorl shows, apart from the window: the position with its side to move, the
// record, the modes and the file. Every change of the game goes through here; the window's
// commands, mouse and thinking thread only translate their events into these calls and
// draw what the view is told. No Qt, no window layer.
class TGameControl {
  public:
    TGameControl(Status_Of_The_Game& status, Game& record);

    void SetView(TGameView* view);  // nullptr: nothing is shown
    TGameView& View() { return *view_; }

    // Game popup. The question about a changed game is the caller's.
    void NewGame();
    // The game or PDN file (by its name's ending) at its last position; false when it could
    // not be opened. Either way the game is unchanged and titled afterwards. Of a PDN file of
    // several games the view chooses one; when it chooses none, false and nothing changes.
    // A PDN game that cannot be read leaves the game untitled, so that no Save overwrites
    // the file.
    bool OpenFile(const std::string& name);
    // False when it could not be written; nothing changes then. A PDN game opened from a file
    // is saved to that file with the file's other games as they stood and its own tags; to
    // another name, alone with its tags.
    bool SaveFile(const std::string& name);

    // The jumps through the record; no computer move starts.
    void Undo();
    void UndoAll();
    void Redo();
    void RedoAll();
    bool CanUndo() const;
    bool CanRedo() const;
    // The jump to the position after the first ply moves, as Undo and Redo go.
    void GoToMove(int ply);

    // NormalPlay, TwoPlayer or AutoPlay (which starts the computer); setup mode ends.
    void SetPlayMode(int mode);
    // The computer plays the side to move.
    void ComputerGo();
    // Asks a search that has a move ready to play it now.
    void ForceMove();

    // How the game has ended at the position on screen: a draw of the rules or the databases
    // there, or, at the record's last move, a draw agreed or a resignation; None while it goes
    // on. No move is played into an ended game, by hand or by the computer.
    TEnding Ending() const { return ending_; }
    // How the whole record ends, as a PDN file tells it.
    TEnding RecordEnding() const;
    // For the side to move, while the game goes on and no search runs.
    bool CanResignOrOfferDraw() const;
    void Resign();
    // The record was begun anew from elsewhere (the window as it is built): no end and no
    // search of it are known.
    void ForgetEnding();
    // In two-player mode the other player answers (the view's AskDraw), else the computer;
    // true when the draw was accepted.
    bool OfferDraw();

    // A new game from the start of a PDN game (a three-move opening): as NewGame, then its
    // moves played out on the board and recorded, the game going on from there. False, and
    // nothing changes, when a move is not legal where it stands.
    bool NewGameFrom(const TPdnGame& opening, const std::string& text);

    // The game's details: its tags as read, as the user gave them, or none (a new game, a
    // game file). Kept in a PDN file only; a game file has no place for them.
    TGameDetails Details() const { return DetailsOfTags(tags_); }
    void SetDetails(const TGameDetails& details);
    // What the dialog offers for a game without details.
    TGameDetails DefaultDetailsNow() const;

    // Setup mode on or off; the question about a changed game is the caller's.
    void ToggleSetupMode();
    // In setup mode only.
    void SetupStartingPosition();
    void ClearBoard();
    void SetSideToMove(TPlayer side);
    // The left or right button's edit of one playable square.
    void EditSquare(int square, bool left);

    void SetLevel(int level);  // 0 to LEVEL_COUNT - 1
    void ToggleSound();
    // The strong engine or the levels' own for the computer's moves; not while thinking. The
    // strong engine's table is had first: when it cannot be, the levels' engine stays.
    void ToggleStrongEngine();
    void InvertBoard();

    // The human's move, for the mouse now and for the keyboard later. IsMovable tells the
    // squares a piece can be lifted from; LiftPiece lists the legal moves from the square into
    // PossibleMoves and returns how many there are. A move is given as the square pair of a
    // listed move (the first listed wins when two end on the same square) or as the whole
    // move; it is announced, shown, applied and recorded, and the other side is to move.
    // False, and nothing changes, when no legal move matches.
    bool IsMovable(int square) const;  // a piece of the side to move that has a legal move
    int LiftPiece(int square);
    bool PlayHumanMove(int from, int to);
    bool PlayHumanMove(const int* move);

    // The computer's move, in the thinking thread. ComputerCanMove is the game-over test for
    // the side to move (the winner is shown when it fails); SearchComputerMove searches a
    // copy of the position for timeLimit seconds; PlayComputerMove shows, applies and records
    // the move and tells whether auto play goes on; EndComputerMoves leaves normal play with
    // the side to move movable by hand. The search is the strong engine's when StrongEngine
    // says so, with the game's moves before the position for its repetitions; SearchResult
    // holds its move, score and report until the next search.
    bool ComputerCanMove();
    void SearchComputerMove(int timeLimit, int* move);
    const TSearchResult& SearchResult() const { return searched_; }
    bool PlayComputerMove(const int* move);
    void EndComputerMoves();

    Status_Of_The_Game& Status;
    Game& Record;
    // The game changed since it was begun, loaded or saved; it has no file name yet.
    bool Changed = false;
    bool Untitled = true;
    // The last OpenFile found several games and the view chose none.
    bool NoneChosen = false;
    // The game as read from a PDN file, with its comments and marks; nullptr when the game
    // is not from one.
    const TPdnGame* GameRead() const { return collection_.empty() ? nullptr : &collection_[game_]; }

  private:
    void JumpTo(int target, const char* text);
    void ForgetCollection();
    // The PDN text of the record: the game as read when its start and moves are those read,
    // else the record with the tags read.
    void WriteRecordPdn(std::ostream& out) const;
    void LeaveSetupMode();
    void ApplyMove(const int* move);
    // Judges the position on screen; a game that has just ended there is shown when tell.
    // True when the game has ended.
    bool JudgeEnding(bool tell);
    // PossibleStart for the position on screen, empty once the game has ended.
    void ListMovable();

    // The games of the PDN file opened last (file_), the record standing for game_; empty
    // when the game is not from a PDN file.
    std::vector<TPdnGame> collection_;
    size_t game_ = 0;
    std::string file_;
    // The tags of the game on the board, the details among them.
    std::vector<TPdnTag> tags_;
    // The sides the computer moved since the game began or was opened.
    TPlayersSeen computerPlayed_;

    TGameView noView_;
    TGameView* view_ = &noView_;

    // Here rather than on the thinking thread's stack: it holds a whole line of moves.
    TSearchResult searched_;

    // Written by the thinking thread too, read by the enablers.
    std::atomic<TEnding> ending_{TEnding::None};
    // A resignation or an agreed draw after the record's last move; a new move, game or
    // position drops it.
    TEnding agreed_ = TEnding::None;
    // The computer's last search, the position it searched and its score there, for the
    // answer to a draw offer; none since the game began.
    struct TLastSearch {
        bool made = false;
        int board[BOARD_SIZE];
        TPlayer turn = BLACK;
        int score = 0;
    } lastSearch_;
};

// The game the window shows and the thinking thread plays into.
extern TGameControl GameControl;
