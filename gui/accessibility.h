#pragma once

#include <string>

class QAccessibleEvent;
class QWidget;
class TQuorlWindow;

// The board on the accessibility bus: a table of 8 × 8 cells as drawn (turned with the board),
// each playable one named as SquareName names it, the focused cell under the keyboard's
// cursor. Qt 6.4 has no announcement event: an announcement becomes the board's description
// (with a description change) and the name of a notification, the board's child after the
// cells, that is shown anew each time; a screen reader speaks a notification as it shows.

// Gives the window's widget its accessible table.
void AttachAccessibleBoard(QWidget* widget);
// The cells may name other pieces; a change of a cell's name is told.
void AccessibleBoardChanged(TQuorlWindow& window);
// The focused cell follows the keyboard's cursor.
void AccessibleCursorMoved(TQuorlWindow& window);
// From any thread.
void AccessibleAnnounce(TQuorlWindow& window, const std::string& text);
// The last announcement (the window's thread).
std::string LastAnnouncement();

// Sees every event the board sends, also while no screen reader listens and Qt drops them
// (tests); nullptr: none.
using TAccessibleEventWatcher = void (*)(QAccessibleEvent* event);
void WatchAccessibleEvents(TAccessibleEventWatcher watcher);
