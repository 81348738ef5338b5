// The mouse adapter: points become squares for the game's human move and setup edits; the
// drag, its cursors and the animation of every move are drawn here.
#include <functional>

#include "core/move.h"
#include "core/position.h"
#include "gui/board_speech.h"
#include "gui/command_ids.h"
#include "gui/game_control.h"
#include "gui/game_status.h"
#include "gui/graphics.h"
#include "gui/quorl_window.h"
#include "gui/thinking.h"
#include "platform/application.h"
#include "platform/mailbox.h"
#include "platform/system.h"

namespace {

// One drawing step on the board. It runs on the window's thread, where the board is painted;
// from the thinking thread it is handed over and runs there in the order given.
void OnBoard(std::function<void(TDC&)> step) {
    mailbox::Post([step = std::move(step)] {
        if (MainWindowPtr == nullptr) return;
        TClientDC dc(*MainWindowPtr);
        step(dc);
    });
}

// The drag cursor shows the lifted piece in the colours of the side to move.
int DragCursor(int piece) {
    const bool king = piece <= BKING;
    if (GameStatus.Turn == BLACK) return king ? IDC_BLACKKING : IDC_BLACKMAN;
    return king ? IDC_WHITEKING : IDC_WHITEMAN;
}

// The first square of the list (ended by 0) that contains the point, or 0.
int SquareAt(const int* squares, const TPoint& point) {
    for (int i = 0; squares[i] != 0; i++)
        if (Driver.IsInZone(point, squares[i])) return squares[i];
    return 0;
}

}  // namespace

void TQuorlWindow::EvLButtonDown(unsigned, const TPoint& point) {
    if (GameStatus.Thinking) return;
    if (GameStatus.SetupMode) {
        EditSquares(point, true);
        return;
    }
    const int s = SquareAt(GameStatus.PossibleStart, point);
    if (s == 0) return;
    PutLiftedPieceBack();
    {
        TClientDC dc(*this);
        Driver.EraseSquare(dc, s);
    }
    const int moves = GameControl.LiftPiece(s);
    if (moves == 0) {  // PossibleStart is not of this position
        TClientDC dc(*this);
        Driver.DrawPiece(s, dc, GameStatus.Board[s]);
        return;
    }
    GameStatus.MouseCursor = IDC_WHITEMAN;
    if (moves != 1) {
        SetCursor(GetApplication(), DragCursor(GameStatus.Board[s]));
        SetCapture(*this);
        return;
    }
    SetCursor(nullptr, IDC_ARROW);
    GameStatus.MouseCursor = 0;
    GameControl.PlayHumanMove(GameStatus.PossibleMoves[0]);
}

void TQuorlWindow::EvMouseMove(unsigned, const TPoint& point) {
    if (GameStatus.Thinking || GameStatus.SetupMode) return;
    const int cursor = GameStatus.MouseCursor;
    if (cursor != 0 && cursor != IDC_HAND) return;  // the drag cursor stays
    if (SquareAt(GameStatus.PossibleStart, point) != 0) {
        if (cursor == IDC_HAND) return;
        GameStatus.MouseCursor = IDC_HAND;
        SetCursor(GetApplication(), IDC_HAND);
    } else if (cursor != 0) {
        SetCursor(nullptr, IDC_ARROW);
        GameStatus.MouseCursor = 0;
    }
}

void TQuorlWindow::EvLButtonUp(unsigned, const TPoint& point) {
    if (GameStatus.Thinking || GameStatus.MouseCursor != IDC_WHITEMAN) {
        // A command given during the drag (Setup position, Computer Go by its key) ended it:
        // the mouse is let go and the lifted piece shown again.
        if (GetCapture() == this) {
            ReleaseCapture();
            Invalidate(true);
        }
        return;
    }
    ReleaseCapture();
    GameStatus.MouseCursor = 0;
    SetCursor(nullptr, IDC_ARROW);
    // The position may have been changed by a command during the drag (New, Open, Undo by
    // their keys): only a move that is legal now may be played.
    const int start = GameStatus.PossibleMoves[0][0];
    GameControl.LiftPiece(start);
    // The drop square is the destination of the first listed move that contains the point.
    for (int i = 0; i < GameStatus.NumPossibleMoves; i++) {
        const int destination = MoveDestination(GameStatus.PossibleMoves[i]);
        if (Driver.IsInZone(point, destination)) {
            GameControl.PlayHumanMove(start, destination);
            return;
        }
    }
    {
        TClientDC dc(*this);
        Driver.DrawPiece(start, dc, GameStatus.Board[start]);
    }
    if (!Driver.IsInZone(point, start) && GameStatus.SoundOn) MessageBeep(MB_ICONHAND);
}

void TQuorlWindow::EvRButtonDown(unsigned, const TPoint& point) {
    if (GameStatus.Thinking || !GameStatus.SetupMode) return;
    EditSquares(point, false);
}

// The second click of a fast pair counts as a click of its own.
void TQuorlWindow::EvLButtonDblClk(unsigned modKeys, const TPoint& point) {
    EvLButtonDown(modKeys, point);
}

void TQuorlWindow::EvRButtonDblClk(unsigned modKeys, const TPoint& point) {
    EvRButtonDown(modKeys, point);
}

void TQuorlWindow::PutLiftedPieceBack() {
    if (GameStatus.MouseCursor != IDC_WHITEMAN || GameStatus.NumPossibleMoves == 0) return;
    ReleaseCapture();
    GameStatus.MouseCursor = 0;
    const int start = GameStatus.PossibleMoves[0][0];
    TClientDC dc(*this);
    Driver.DrawPiece(start, dc, GameStatus.Board[start]);
}

void TQuorlWindow::ShowMove(const int* move) {
    // The computer's moves come while it thinks.
    moveAnnouncement_ = std::string(GameStatus.Thinking ? SideName(GameStatus.Turn) : "you") +
                        " played " + MoveSpoken(move);
    int p = GameStatus.Board[move[0]];
    if (move[2] == 0) {
        // A man is shown crowned on the landing square where it reaches the far row.
        p = PieceAfterMove(p, move[1]);
        OnBoard([m0 = move[0], m1 = move[1], p](TDC& dc) {
            Driver.EraseSquare(dc, m0);
            Driver.DrawPiece(m1, dc, p);
        });
        AnimationPause(500);
        return;
    }
    int from = move[0];
    for (int i = 1; move[i] != 0 && move[i + 1] != 0; i += 2) {
        const int captured = move[i];
        const int landing = move[i + 1];
        p = PieceAfterMove(p, landing);
        OnBoard([from, landing, p](TDC& dc) {
            Driver.EraseSquare(dc, from);
            Driver.DrawPiece(landing, dc, p);
        });
        AnimationPause(250);
        OnBoard([captured](TDC& dc) { Driver.EraseSquare(dc, captured); });
        AnimationPause(250);
        from = landing;
    }
}

void TQuorlWindow::MakeMoveShowMove(int* move) {
    ShowMove(move);
    // The board is the window's: the thinking thread has it changed there and waits.
    OnWindowThread([this, move] {
        PlayMove(GameStatus.Board, move);
        ShowMovePlayed();
    });
}

void TQuorlWindow::EditSquares(const TPoint& point, bool left) {
    for (int s = 10; s <= 44; s++)
        if (IsPlayableSquare(s) && Driver.IsInZone(point, s)) GameControl.EditSquare(s, left);
}
