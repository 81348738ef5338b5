#pragma once

#include <string>

class QAccessibleEvent;
class QWidget;

// The board on the accessibility bus: a table of 8 × 8 cells as drawn (turned with the board),
// each playable one named as SquareName names it, the focused cell under the keyboard's
// cursor. Qt 6.4 has no announcement event: an announcement becomes the board's description
// (with a description change) and the name of a notification, the board's child after the
// cells, that is shown anew each time; a screen reader speaks a notification as it shows.

// Where the keyboard is on the board: the window keeps it, the accessible board reads it to name
// the cells and the focus.
struct TBoardFocus {
    QWidget* BoardWidget = nullptr;
    // The square under the keyboard's cursor.
    int KeyCursor = 0;
    // The square the keyboard lifted a piece from, 0 when none is.
    int KeyLifted = 0;
};

// Gives the widget its accessible table; the cells read the focus until it is detached, which
// it must be before it goes.
void AttachAccessibleBoard(const TBoardFocus& board);
// Announcements still on their way from another thread are then dropped.
void DetachAccessibleBoard(const TBoardFocus& board);
// The cells may name other pieces; a change of a cell's name is told.
void AccessibleBoardChanged(const TBoardFocus& board);
// The focused cell follows the keyboard's cursor.
void AccessibleCursorMoved(const TBoardFocus& board);
// From any thread; from another one it reaches the board attached when it is delivered.
void AccessibleAnnounce(const TBoardFocus& board, const std::string& text);
// The last announcement (the window's thread).
std::string LastAnnouncement();

// Sees every event the board sends, also while no screen reader listens and Qt drops them
// (tests); nullptr: none.
using TAccessibleEventWatcher = void (*)(QAccessibleEvent* event);
void WatchAccessibleEvents(TAccessibleEventWatcher watcher);
