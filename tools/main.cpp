#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "engine/search.h"
#include "record/pdn.h"
#include "tools/analysis/annotate.h"
#include "tools/book/bookcommand.h"
#include "tools/commandline.h"
#include "tools/egdb/egdbtool.h"
#include "tools/io/text.h"
#include "tools/match/match.h"
#include "tools/protocol/session.h"

namespace {

// Whether --help stands among a command's words.
bool AsksHelp(int argc, char** argv) {
    for (int i = 0; i < argc; i++)
        if (std::strcmp(argv[i], "--help") == 0) return true;
    return false;
}

// The usage of the command argv[1], on standard output.
int CommandHelp(int argc, char** argv) {
    const char* command = argv[1];
    if (std::strcmp(command, "match") == 0) {
        const bool merge = argc > 2 && std::strcmp(argv[2], "merge") == 0;
        const char* words[] = {merge ? "merge" : "--help", "--help"};
        return MatchCommand(merge ? 2 : 1, words);
    }
    if (std::strcmp(command, "book") == 0) {
        const char* words[] = {"--help"};
        return BookCommand(1, words);
    }
    if (std::strcmp(command, "egdb") == 0) {
        char help[] = "--help";
        char* words[] = {argv[0], argv[1], help};
        return EgdbCommandLine(3, words);
    }
    if (!PrintCommandHelp(command, stdout)) return Usage(stderr);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// The strong engine's table and threads, made before it is used, or the message why not.
bool Prepared(TEngineKind engine) {
    if (PrepareEngine(engine)) return true;
    std::fputs("quorl-engine: the strong engine cannot have its table or threads\n", stderr);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGXFSZ, SIG_IGN);  // a write beyond the file-size limit fails and is told
    const char* egdb = nullptr;
    TEngineOption engine;
    if (const int status = ApplyOptions(argc, argv, stderr, egdb, &engine); status != 0)
        return status;
    const char* command = argc > 1 ? argv[1] : "";
    const bool engineSearches =
        std::strcmp(command, "bench") == 0 || std::strcmp(command, "annotate") == 0;
    // The shipped network where the strong engine may search; nowhere else is it looked for.
    const bool searches = argc == 1 || engineSearches || std::strcmp(command, "book") == 0;
    if (const int status = OpenNetwork(engine.net, searches, stderr); status != 0) return status;
    if (argc == 1) {
        if (!Prepared(engine.kind)) return 1;
        if (const int status = OpenBook(engine.book, stderr); status != 0) return status;
        return RunSession(STDIN_FILENO, stdout, egdb, nullptr, engine.kind);
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        PrintHelp(stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        PrintVersion(stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (engine.book != nullptr) {
        std::fputs("quorl-engine: --book goes with the protocol only, not with a command\n",
                   stderr);
        return Usage(stderr);
    }
    // The folder is the protocol's; each command that reads databases takes its own.
    if (egdb != nullptr) {
        std::fputs("quorl-engine: --egdb goes with the protocol only, not with a command\n",
                   stderr);
        return Usage(stderr);
    }
    if (AsksHelp(argc - 2, argv + 2)) return CommandHelp(argc, argv);
    if (engine.given && !engineSearches) {
        std::fputs("quorl-engine: --engine goes with the protocol, bench and annotate only\n",
                   stderr);
        return Usage(stderr);
    }
    if (std::strcmp(command, "egdb") == 0) return EgdbCommandLine(argc, argv);
    if (std::strcmp(command, "book") == 0) return BookCommand(argc - 2, argv + 2);
    if (std::strcmp(command, "match") == 0) return MatchCommand(argc - 2, argv + 2);
    // The protocol's bench with no input: it runs to its end, or stops when the output goes.
    // The classic's signature unless another engine is named, before or after the command.
    if (std::strcmp(command, "bench") == 0 && (argc == 2 || argc == 4)) {
        TEngineKind benched = engine.given ? engine.kind : TEngineKind::Classic;
        if (argc == 4 &&
            (std::strcmp(argv[2], "--engine") != 0 || !ParseEngineName(argv[3], benched)))
            return Usage(stderr);
        return RunSession(-1, stdout, nullptr, "bench", benched);
    }
    if (std::strcmp(command, "annotate") == 0)
        return AnnotateCommand(argc - 2, argv + 2, engine.kind);
    if (std::strcmp(command, "pdn") == 0 && argc == 3)
        return PdnExport(argv[2], std::cout, std::cerr);
    if (std::strcmp(command, "pdn") == 0 && argc == 4 && std::strcmp(argv[2], "--list") == 0)
        return PdnList(argv[3], std::cout, std::cerr);
    if (std::strcmp(command, "qrl") == 0 && argc == 4)
        return PdnImport(argv[2], argv[3], std::cerr);
    int gameNumber = 0;
    if (std::strcmp(command, "qrl") == 0 && argc == 6 && std::strcmp(argv[4], "--game") == 0 &&
        ParseNumber(argv[5], 1, 1 << 30, gameNumber))
        return PdnImport(argv[2], argv[3], std::cerr, gameNumber);
    return Usage(stderr);
}
