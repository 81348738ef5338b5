/*
 * Starts the console game: it answers a help or version request if there is one, otherwise prints
 * a banner, lets the user set up both sides and plays one game. The dialect macro selects the
 * program name, an addition to the help text and the banner at compile time.
 */
#include <cstdio>

#include "console/game.h"
#include "core/helpversion.h"

#define AUTHOR_NAME "The Quorl Project Team"
#define AUTHOR_EMAIL "team@quorl.example.org"
#define AUTHOR_WEB "https://quorl.example.org"

#ifdef CHECKERS_DOS
#define PROGRAM "checkers-dos"
#define DIALECT                                                                         \
    "This is the DOS dialect: a shorter banner, the prompt \"make move #?\", and the\n" \
    "answers to the opening questions read word by word, so that \"c 5 h\" on one\n"    \
    "line answers three of them.\n"
#else
// A macro and not a constant, because only adjacent string literals are joined by the compiler:
// the help text and the version string are built from it.
#define PROGRAM "checkers"
#define DIALECT ""
#endif

namespace {

const char kUsage[] =
    "Usage: " PROGRAM
    " [OPTION]...\n"
    "Play checkers (draughts on the 8 x 8 board) on the console, against the computer\n"
    "or another person.\n"
    "\n"
    "Options:\n"
    "      --help       display this help and exit\n"
    "      --version    output version information and exit\n"
    "\n"
    "How to play:\n"
    "The program asks who plays Black, who moves first, and who plays White: h for a\n"
    "human, c for the computer, and for a computer side its search depth, 1 to 10\n"
    "plies. Before every move the board is printed with White at the top (w and b are\n"
    "men, W and B kings, the squares numbered 1 to 32 from Black's side). Type the\n"
    "number of your move in the list shown and press Enter; captures are compulsory.\n" DIALECT;

}  // namespace

int main(int argc, char** argv) {
    // Nothing is printed before this, so the help or version text comes out without the banner.
    if (AnsweredHelpOrVersion(argc, argv, kUsage, PROGRAM " " QUORL_VERSION))
        return StandardOutputStatus();
#ifdef CHECKERS_DOS
    std::printf("Simple checkers game. Version 1.0 April 1999\n");
    std::printf(AUTHOR_NAME "\n");
    std::printf(AUTHOR_EMAIL "\n");
    std::printf(AUTHOR_WEB "\n");
    std::printf("See the file readme.txt for further information.\n");
#else
    std::printf("\n\n\n");
    std::printf("Simple checkers game. Version 1.0 April 1999 - by " AUTHOR_NAME "\n");
    std::printf("\n");
    std::printf(AUTHOR_EMAIL "\n");
    std::printf(AUTHOR_WEB "\n");
    std::printf("\n");
    std::printf("please see the file readme.txt for further information.\n\n\n");
#endif
    TGame game;
    // Comes before Play, which reads the players and depths chosen here.
    game.Options();
    game.Play();
#ifndef CHECKERS_DOS
    // Reached only when a game is decided: 0 as the move number, or end of input, exits the
    // process from within the calls above.
    std::printf("\n\n * Hasta la vista, baby *\n\n");
#endif
    return 0;
}
