/*
 * Holds the help text and the program's entry point. main first lets the arguments be checked for
 * a help or version request; when that has been answered, the process ends with the status
 * StandardOutputStatus gives and no window code runs. Otherwise it changes how the process takes
 * one signal and hands the arguments, together with OwlMain, to StartProgram. OwlMain then reads
 * the settings, opens the databases, loads the network and runs the window.
 */
#include <csignal>

#include "core/helpversion.h"
#include "gui/quorl_app.h"
#include "platform/application.h"

namespace {

// One string literal joined from adjacent pieces, so each line has to carry its own \n. Some facts
// in it are set elsewhere and must be changed together with it: the openings file name is
// OPENINGS_FILE_NAME, and the ten moves read by H match the default count of HistoryText.
const char kUsage[] =
    "Usage: quorl [OPTION]... [FILE]\n"
    "Play checkers against a strong computer opponent, in a window.\n"
    "\n"
    "FILE, a game file (*.qrl) or a PDN file (*.pdn), is opened at start-up.\n"
    "\n"
    "Options:\n"
    "      --egdb DIR   use the endgame databases in DIR; without it they are\n"
    "                   looked for in egdb/ beside the program, in\n"
    "                   ../share/quorl/egdb from it and in ~/.local/share/quorl/egdb\n"
    "      --egdb-cache MB  memory for the databases' blocks, in MiB\n"
    "      --reset-settings  forget the settings kept from earlier runs, and start\n"
    "                   as a fresh program does\n"
    "      --help       display this help and exit\n"
    "      --version    output version information and exit\n"
    "\n"
    "How to play:\n"
    "You play Black, the red pieces at the bottom, and move first. Drag a piece to\n"
    "the square where its move ends; a piece with only one move goes there as soon\n"
    "as you press on it. Captures are compulsory, and a multiple jump is chosen by\n"
    "the square where it ends. The computer answers at the level chosen in Options,\n"
    "Level. Force Move (Ctrl+F) makes it play at once, Computer Go (Ctrl+G) lets it\n"
    "take the side to move, and Undo move (Page Up) takes a move back.\n"
    "\n"
    "A game is drawn when a position comes back for the third time with the same\n"
    "side to move, after forty moves each without a capture or a man's move, and,\n"
    "with the databases, when only kings are left in a position they call a draw.\n"
    "View, Resign gives the game up; View, Offer draw asks the other player, or the\n"
    "computer, which accepts when its last search and the databases say it is no\n"
    "better than drawn. The status bar and a screen reader say how it ended\n"
    "(\"drawn: repetition\"), and a PDN file keeps the result.\n"
    "\n"
    "The level, play mode, sound, board orientation, View switches, databases\n"
    "folder (--egdb) and window size are kept for the next run in\n"
    "$XDG_CONFIG_HOME/quorl/settings (~/.config/quorl/settings).\n"
    "\n"
    "Without a mouse, the arrow keys move a square cursor over the board; Enter or\n"
    "Space lifts the piece under it and plays it to the square chosen next, and\n"
    "Escape puts it back. A move typed in the notation (11-15, 15x24) and Enter\n"
    "plays it. P reads where the pieces are, T the last move and the side to move,\n"
    "M the legal moves, H the last ten moves; a square's number and G take the\n"
    "cursor there. The board is an accessible table a screen reader follows.\n"
    "\n"
    "Beside the board the move list shows the moves in numbered pairs, with the\n"
    "comments and marks of a PDN game; a click on a move, or Enter on it, goes to\n"
    "its position as Undo and Redo do. The View menu shows or hides the list, the\n"
    "square numbers (off at the start) and the mark of the last move (on).\n"
    "\n"
    "View, Game Details gives the game's event, site, date, round and players; a\n"
    "PDN file keeps them, and the title shows them. View, New from Opening starts\n"
    "from one of the three-move openings (three-move-openings.pdn, looked for as\n"
    "the databases are), by its number or at random. View, Analysis shows the\n"
    "computer's evaluation for your side, its depth, best line and speed while it\n"
    "thinks, and what the databases know of the position; A reads it aloud. View,\n"
    "Hint searches a move for you, for the level's time, and marks it unplayed.\n";

}  // namespace

// The version text is joined to "quorl " at compile time, which works only while QUORL_VERSION is
// a string literal. SIGXFSZ would by default end the process; once ignored, a write past the limit
// returns an error instead. The setting holds for the whole process, so it is made before
// StartProgram and also covers the settings OwlMain writes at the end.
int main(int argc, char** argv) {
    // Answered before the window system is started, so that they need no display.
    if (AnsweredHelpOrVersion(argc, argv, kUsage, "quorl " QUORL_VERSION))
        return StandardOutputStatus();
    // A save beyond the file-size limit fails and is reported; the game stays in the window.
    std::signal(SIGXFSZ, SIG_IGN);
    // OwlMain is passed as a function, not called here. What StartProgram returns becomes the exit
    // status.
    return StartProgram(argc, argv, OwlMain);
}
