#include <csignal>

#include "core/helpversion.h"
#include "gui/quorl_app.h"
#include "platform/application.h"

namespace {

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
    "Without a mouse, the arrow keys move a square cursor over the board; Enter or\n"
    "Space lifts the piece under it and plays it to the square chosen next, and\n"
    "Escape puts it back. A move typed in the notation (11-15, 15x24) and Enter\n"
    "plays it. P reads where the pieces are, T the last move and the side to move,\n"
    "M the legal moves; the board is an accessible table a screen reader follows.\n";

}  // namespace

int main(int argc, char** argv) {
    // Answered before the window system is started, so that they need no display.
    if (AnsweredHelpOrVersion(argc, argv, kUsage, "quorl " QUORL_VERSION))
        return StandardOutputStatus();
    // A save beyond the file-size limit fails and is reported; the game stays in the window.
    std::signal(SIGXFSZ, SIG_IGN);
    return StartProgram(argc, argv, OwlMain);
}
