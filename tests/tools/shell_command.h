#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

// What a shell command wrote on its standard output, and its wait status (-1, with a note as
// the output, when it could not be started).
struct TShellRun {
    std::string output;
    int status = -1;
};

inline TShellRun RunShell(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {"(cannot run)", -1};
    std::string output;
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, n);
    return {output, pclose(pipe)};
}
