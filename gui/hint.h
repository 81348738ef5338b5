#pragma once

// A hint: the position on the board searched for the side to move, for the level's time and
// with the engine the computer plays with, on the thinking thread; nothing is played. Its move
// reaches the view's ShowHint on the window's thread, or the winner's text when the side to
// move has no move. Force Move ends it early with the best move found so far.
void StartHint();
// The thread's body.
void* hint_code(void*);
