// The keyboard adapter: keys become the game's human move, setup edits and readings of the
// position, as the mouse adapter turns presses into them. The cursor goes over the playable
// squares as they are drawn, so that on the turned board the keys follow the screen.
#include <cstdio>

#include "core/move.h"
#include "core/movetext.h"
#include "core/notation.h"
#include "gui/accessibility.h"
#include "gui/board_speech.h"
#include "gui/game_control.h"
#include "gui/game_end.h"
#include "gui/game_status.h"
#include "gui/graphics.h"
#include "gui/move_history.h"
#include "gui/quorl_window.h"
#include "platform/system.h"
#include "record/game.h"

namespace {

// A move text is a few squares and separators; more is a key held down.
const std::size_t MAX_TYPED = 40;

bool Typable(unsigned ch) {
    return (ch >= '0' && ch <= '9') || ch == '-' || ch == 'x' || ch == 'X';
}

// The square one step from square as drawn. Up and Down go one row diagonally, keeping the
// pair of columns the square is in (so that the keys walk a file of four); with Shift they
// take the other diagonal. Left and Right go to the next square of the row. 0 at the edge.
int Step(int square, unsigned key, bool shift) {
    const int row = ScreenRow(square), column = ScreenColumn(square);
    switch (key) {
        case VK_LEFT:
            return SquareOnScreen(row, column - 2);
        case VK_RIGHT:
            return SquareOnScreen(row, column + 2);
        default:
            break;
    }
    const int nextRow = key == VK_UP ? row - 1 : row + 1;
    const int paired = column ^ 1;
    const int other = paired == column + 1 ? column - 1 : column + 1;
    return SquareOnScreen(nextRow, shift ? other : paired);
}

}  // namespace

void TQuorlWindow::EvKeyDown(unsigned key, unsigned modKeys) {
    if ((modKeys & (MK_CONTROL | MK_ALT)) != 0) return;
    const bool shift = (modKeys & MK_SHIFT) != 0;
    switch (key) {
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            if (!KeyCursorShown)
                MoveKeyCursor(KeyCursor);
            else if (const int s = Step(KeyCursor, key, shift))
                MoveKeyCursor(s);
            break;
        case VK_RETURN:
        case VK_SPACE:
            if (!TypedMove.empty())
                PlayTypedMove();
            else
                PressSquare(shift);
            break;
        case VK_ESCAPE:
            if (!TypedMove.empty()) {
                TypedMove.clear();
                ShowText("");
            } else if (KeyLifted != 0) {
                const int back = KeyLifted;
                KeyLifted = 0;
                MoveKeyCursor(KeyCursor);
                Announce(SquareName(GameStatus.Board, back, false) + ", put back");
            }
            break;
        case VK_BACK:
            if (TypedMove.empty()) break;
            TypedMove.pop_back();
            ShowText(("move: " + TypedMove).c_str());
            break;
        default:
            break;
    }
}

void TQuorlWindow::EvChar(unsigned ch, unsigned modKeys) {
    if ((modKeys & (MK_CONTROL | MK_ALT)) != 0) return;
    if (Typable(ch)) {
        if (TypedMove.size() >= MAX_TYPED) return;
        TypedMove += char(ch == 'X' ? 'x' : ch);
        ShowText(("move: " + TypedMove).c_str());
        return;
    }
    ReadKey(ch);
}

void TQuorlWindow::MoveKeyCursor(int square) {
    if (!IsPlayableSquare(square)) return;
    const int old = KeyCursor;
    KeyCursor = square;
    KeyCursorShown = true;
    {
        TClientDC dc(*this);
        // The old frame goes with a redraw of its square; the lifted piece's comes back below.
        if (old != square && IsPlayableSquare(old)) {
            Driver.EraseSquare(dc, old);
            Driver.DrawPiece(old, dc, GameStatus.Board[old]);
        }
        DrawKeyFrames(dc);
    }
    AccessibleCursorMoved(*this);
}

void TQuorlWindow::DrawKeyFrames(TDC& dc) {
    if (!KeyCursorShown) return;
    // The lifted piece's frame; on its square the cursor takes its colour.
    if (KeyLifted != 0) Driver.DrawFrame(dc, KeyLifted, Driver.LiftedColor);
    Driver.DrawFrame(dc, KeyCursor,
                     KeyCursor == KeyLifted ? Driver.LiftedColor : Driver.CursorColor);
}

void TQuorlWindow::PressSquare(bool shift) {
    // A screen reader names the cursor's square from the start, so the first press acts on
    // it as every later one does; the cursor is drawn with it.
    if (!KeyCursorShown) MoveKeyCursor(KeyCursor);
    // While the computer thinks nothing is lifted or played, as with the mouse.
    if (GameStatus.Thinking) {
        Announce("the computer is thinking");
        return;
    }
    const int s = KeyCursor;
    if (GameStatus.SetupMode) {
        // The left button's edit, with Shift the right button's.
        GameControl.EditSquare(s, !shift);
        Announce(SquareName(GameStatus.Board, s, false));
        return;
    }
    // An ended game takes no move; the keys say why.
    if (KeyLifted == 0 && GameControl.Ending() != TEnding::None) {
        Announce(std::string("the game is over, ") +
                 EndingSpoken(EndingStatus(GameControl.Ending())));
        return;
    }
    if (KeyLifted == 0) {
        if (!GameControl.IsMovable(s)) {
            Announce(SquareName(GameStatus.Board, s, false) + ", cannot move");
            return;
        }
        const int moves = GameControl.LiftPiece(s);
        if (moves == 1) {
            GameControl.PlayHumanMove(GameStatus.PossibleMoves[0]);
            return;
        }
        KeyLifted = s;
        MoveKeyCursor(s);
        Announce(SquareName(GameStatus.Board, s, true));
        return;
    }
    if (s == KeyLifted) {
        KeyLifted = 0;
        MoveKeyCursor(s);
        Announce(SquareName(GameStatus.Board, s, false) + ", put back");
        return;
    }
    // The drop: the move of the lifted piece that ends here, a multi-jump by its last square.
    const int from = KeyLifted;
    KeyLifted = 0;
    if (GameControl.PlayHumanMove(from, s)) return;
    KeyLifted = from;
    char text[64];
    std::snprintf(text, sizeof text, "no such move: %d-%d", PublicSquare(from), PublicSquare(s));
    ShowText(text);
    Announce(text);
    if (GameStatus.SoundOn) MessageBeep(MB_ICONHAND);
}

void TQuorlWindow::PlayTypedMove() {
    const std::string typed = TypedMove;
    TypedMove.clear();
    std::string why;
    if (GameStatus.Thinking) {
        why = "not played, the computer is thinking: " + typed;
    } else if (GameStatus.SetupMode) {
        why = "not played in setup mode: " + typed;
    } else if (GameControl.Ending() != TEnding::None) {
        why = "not played, the game is over: " + typed;
    } else {
        TMoveList list;
        TMoveGenerator.MakeMoveList(GameStatus.Board, GameStatus.Turn, &list);
        int* move = nullptr;
        switch (MatchMove(typed, list, &move)) {
            case TMoveMatch::Found:
                KeyLifted = 0;
                if (GameControl.PlayHumanMove(move)) return;
                why = "no such move: " + typed;
                break;
            case TMoveMatch::Malformed:
                why = "not a move: " + typed;
                break;
            case TMoveMatch::Illegal:
                why = "no such move: " + typed;
                break;
            case TMoveMatch::Ambiguous:
                why = "more than one move: " + typed + ", type every square";
                break;
        }
    }
    ShowText(why.c_str());
    Announce(why);
}

void TQuorlWindow::ReadKey(unsigned ch) {
    switch (ch) {
        case 'p':
        case 'P':
            Announce(PiecesText(GameStatus.Board));
            break;
        case 't':
        case 'T':
            Announce(TurnText(GameRecord, GameStatus.Turn));
            break;
        case 'm':
        case 'M': {
            TMoveList list;
            TMoveGenerator.MakeMoveList(GameStatus.Board, GameStatus.Turn, &list);
            Announce(MovesText(list));
            break;
        }
        case 'h':
        case 'H':
            Announce(HistoryText(GameRecord));
            break;
        case 'g':
        case 'G':
            GoToTypedSquare();
            break;
        case 'a':
        case 'A':
            ReadAnalysis();
            break;
        default:
            break;
    }
}

void TQuorlWindow::GoToTypedSquare() {
    const std::string typed = TypedMove;
    TypedMove.clear();
    int number = 0;
    for (char c : typed) {
        if (c < '0' || c > '9' || number > 32) {
            number = -1;
            break;
        }
        number = number * 10 + (c - '0');
    }
    const int s = number > 0 ? InternalSquare(number) : 0;
    if (s == 0) {
        const std::string why =
            typed.empty() ? "type a square's number, then G" : "not a square: " + typed;
        ShowText(why.c_str());
        Announce(why);
        return;
    }
    ShowText("");
    MoveKeyCursor(s);
    // The cell takes the focus, and a screen reader names it.
}

void TQuorlWindow::BoardShown() {
    KeyLifted = 0;
    ForgetHint();
    if (KeyCursorShown) {
        TClientDC dc(*this);
        DrawKeyFrames(dc);
    }
    AccessibleBoardChanged(*this);
}

void TQuorlWindow::Announce(const std::string& text) {
    AccessibleAnnounce(*this, text);
}
