#pragma once

#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <string>

#include "core/move.h"
#include "core/movetext.h"
#include "gui/game_status.h"
#include "gui/graphics.h"
#include "gui/quorl_window.h"
#include "gui/thinking.h"
#include "tests/gui/gui_fixture.h"

// Keys as a person presses them on the board window.
inline void Key(QWidget* board, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(board, key, modifiers);
}

// Types the text and presses Enter.
inline void TypeMove(QWidget* board, const std::string& text) {
    QTest::keyClicks(board, QString::fromStdString(text));
    Key(board, Qt::Key_Return);
}

// Walks the keyboard's cursor to the square with the arrow keys, as drawn on the screen.
inline void WalkTo(QWidget* board, TQuorlWindow& window, int square) {
    // The first arrow only shows the cursor.
    if (!window.KeyCursorShown) Key(board, Qt::Key_Up);
    const int tr = ScreenRow(square), tc = ScreenColumn(square);
    for (int steps = 0; window.KeyCursor != square && steps < 20; steps++) {
        const int r = ScreenRow(window.KeyCursor), c = ScreenColumn(window.KeyCursor);
        if (r == tr) {
            Key(board, tc < c ? Qt::Key_Left : Qt::Key_Right);
            continue;
        }
        // Up and Down keep the pair of columns; Shift takes the other diagonal.
        const int paired = c ^ 1;
        const int other = paired == c + 1 ? c - 1 : c + 1;
        const bool useOther =
            other >= 0 && other <= 7 && std::abs(other - tc) < std::abs(paired - tc);
        Key(board, tr < r ? Qt::Key_Up : Qt::Key_Down,
            useOther ? Qt::ShiftModifier : Qt::NoModifier);
    }
}

// Plays the move with the cursor: Enter on its piece, and unless that played it, Enter on
// its last square.
inline void CursorMove(QWidget* board, TQuorlWindow& window, const int* move) {
    WalkTo(board, window, move[0]);
    Key(board, Qt::Key_Return);
    if (window.KeyLifted == 0) return;
    WalkTo(board, window, MoveDestination(move));
    Key(board, Qt::Key_Return);
}
