#include <cstdio>

#include "game.h"

#define AUTHOR_NAME "The Quorl Project Team"
#define AUTHOR_EMAIL "team@quorl.example.org"
#define AUTHOR_WEB "https://quorl.example.org"

int main() {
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
    game.Options();
    game.Play();
#ifndef CHECKERS_DOS
    std::printf("\n\n * Hasta la vista, baby *\n\n");
#endif
    return 0;
}
