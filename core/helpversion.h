#pragma once

#include <cstdio>
#include <cstring>

// --help or --version anywhere among the arguments: the usage text or the program's name and
// version goes to the standard output, and the program is done (true). The first of the two
// that stands in the arguments is answered; the other arguments are not looked at.
inline bool AnsweredHelpOrVersion(int argc, char** argv, const char* usage,
                                  const char* nameAndVersion) {
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(usage, stdout);
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts(nameAndVersion);
            return true;
        }
    }
    return false;
}

// The exit status once that text is out: 1 when it could not all be written (a full disk, a
// closed pipe), so that the failure is not taken for a success.
inline int StandardOutputStatus() {
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
