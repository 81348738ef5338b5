/*
 * Answers --help and --version on standard output, or else opens the game's window and runs Qt's
 * event loop until it ends, whose result becomes the exit status.
 */
#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstring>

#include "tictactoe/form1.h"

namespace {

const char kUsage[] =
    "Usage: Tixo [OPTION]...\n"
    "Play tic-tac-toe against the computer, in a window.\n"
    "\n"
    "Options:\n"
    "      --help       display this help and exit\n"
    "      --version    output version information and exit\n"
    "\n"
    "How to play:\n"
    "Click an empty cell to put your mark there; the computer answers at once, and\n"
    "it never loses. Go ! makes the computer move for the side to move (press it on\n"
    "an empty board to let it open, or again and again to watch it play both sides).\n"
    "New Game clears the board; the first mark is always a cross.\n";

}  // namespace

int main(int argc, char** argv) {
    // Answered before the window system is started, so that they need no display.
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            // The text may still sit in stdout's buffer, so a full disk may show only at the
            // flush; the exit status is then 1.
            return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("Tixo " QUORL_VERSION);
            return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
        }
    }
    // Made before the icon and the form, since widgets need a QApplication, and as the first of
    // these locals it is destroyed after them.
    QApplication app(argc, argv);
    QIcon icon;
    for (int size : {16, 32, 48, 128}) icon.addFile(QString(":/icon/tixo-%1.png").arg(size));
    app.setWindowIcon(icon);
    Form1 form;
    form.Show();
    return app.exec();
}
