// Moves entered with the mouse, the animation of every move, and editing the position in
// setup mode.
#include <cstdio>
#include <functional>

#include "application.h"
#include "command_ids.h"
#include "gadgets.h"
#include "game_status.h"
#include "globals.h"
#include "graphics.h"
#include "mailbox.h"
#include "metrics.h"
#include "movegen.h"
#include "quorl_window.h"
#include "record/game.h"
#include "system.h"
#include "thinking.h"

namespace {

bool Playable(int s) {
    return IsPlayableSquare(s);
}

bool OnFarRow(int s) {
    return OnBackRow(s);
}

bool InRange(int s, int low, int high) {
    return s >= low && s <= high;
}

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

int Destination(const int* move) {
    int i = 0;
    while (move[i + 1] != 0) i++;
    return move[i];
}

// The new code for square s in setup mode.
int EditedCode(int s, int code, bool left) {
    const bool white = GameStatus.SetupPiece == WMAN || GameStatus.SetupPiece == WKING;
    if (left) {
        switch (code) {
            case BMAN:
                return BKING;
            case BKING:
                return InRange(s, 41, 44) ? WKING : WMAN;
            case WMAN:
                return WKING;
            case WKING:
                return EMPTY;
            default:
                if (white) return InRange(s, 41, 44) ? WKING : WMAN;
                return InRange(s, 10, 13) ? BKING : BMAN;
        }
    }
    switch (code) {
        case WKING:
            return BKING;
        case BKING:
            return WKING;
        case WMAN:
            return InRange(s, 10, 13) ? WKING : BMAN;
        case BMAN:
            return InRange(s, 41, 44) ? BKING : WMAN;
        default:
            if (white) return InRange(s, 41, 44) ? BMAN : WMAN;
            return InRange(s, 10, 13) ? WMAN : BMAN;
    }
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
    GameStatus.SetPossibleMoves(s);
    if (GameStatus.NumPossibleMoves == 0) {  // PossibleStart is not of this position
        TClientDC dc(*this);
        Driver.DrawPiece(s, dc, GameStatus.Board[s]);
        return;
    }
    GameStatus.MouseCursor = IDC_WHITEMAN;
    if (GameStatus.NumPossibleMoves != 1) {
        SetCursor(GetApplication(), DragCursor(GameStatus.Board[s]));
        SetCapture(*this);
        return;
    }
    SetCursor(nullptr, IDC_ARROW);
    GameStatus.MouseCursor = 0;
    PlayHumanMove(GameStatus.PossibleMoves[0]);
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
    GameStatus.SetPossibleMoves(start);
    // Equal destinations cannot be told apart: the first listed wins.
    for (int i = 0; i < GameStatus.NumPossibleMoves; i++) {
        if (Driver.IsInZone(point, Destination(GameStatus.PossibleMoves[i]))) {
            PlayHumanMove(GameStatus.PossibleMoves[i]);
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

void TQuorlWindow::PlayHumanMove(int* listed) {
    int move[POSSIBLE_MOVE_LENGTH];
    GameStatus.CopyMove(move, listed);
    char moveText[32];
    char text[64];
    std::snprintf(text, sizeof text, "you played %s", TMetrics.MoveToStr(move, moveText));
    if (StatusBar) StatusBar->SetText(text);

    MakeMoveShowMove(move);
    GameRecord.AddMove(move);
    GameStatus.Turn = Other(GameStatus.Turn);
    Changed = true;
    if (GameStatus.PlayMode == NormalPlay)
        StartThinkingMove();
    else
        GameStatus.SetPossibleStart();
}

void TQuorlWindow::MakeMoveShowMove(int* move) {
    int p = GameStatus.Board[move[0]];
    int m[POSSIBLE_MOVE_LENGTH];
    GameStatus.CopyMove(m, move);
    // A man is shown crowned on the landing square where it reaches the far row.
    auto crownOn = [&p](int square) {
        if ((p == WMAN || p == BMAN) && OnFarRow(square)) p -= 2;
    };
    if (m[2] == 0) {
        crownOn(m[1]);
        OnBoard([m0 = m[0], m1 = m[1], p](TDC& dc) {
            Driver.EraseSquare(dc, m0);
            Driver.DrawPiece(m1, dc, p);
        });
        AnimationPause(500);
    } else {
        int from = m[0];
        for (int i = 1; m[i] != 0 && m[i + 1] != 0; i += 2) {
            const int captured = m[i];
            const int landing = m[i + 1];
            crownOn(landing);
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
    // The board is the window's: the thinking thread has it changed there and waits.
    // A repaint during the animation drew the board without the move; this one has it.
    mailbox::Call([this, &m] {
        TMoveGenerator.MakeMove(m, GameStatus.Board);
        Invalidate(false);
    });
}

void TQuorlWindow::EditSquares(const TPoint& point, bool left) {
    for (int s = 10; s <= 44; s++) {
        if (!Playable(s) || !Driver.IsInZone(point, s)) continue;
        const int old = GameStatus.Board[s];
        const int code = EditedCode(s, old, left);
        GameStatus.SetupPiece = code;
        {
            TClientDC dc(*this);
            if (old != EMPTY) Driver.EraseSquare(dc, s);
            Driver.DrawPiece(s, dc, code);
        }
        GameStatus.Board[s] = code;
        GameRecord.InitGame(GameStatus.Board, GameStatus.Turn);
    }
}
