#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "bench.h"
#include "egdbtool.h"
#include "match.h"
#include "output.h"
#include "pdn.h"
#include "protocol.h"
#include "thinking.h"

namespace {

int Usage() {
    std::fputs(
        "usage: quorl-engine                      line protocol on standard input and output\n"
        "       quorl-engine bench                search the bench positions and print the "
        "signature\n"
        "       quorl-engine pdn FILE.qrl         print a game file as PDN\n"
        "       quorl-engine qrl FILE.pdn OUT.qrl convert the first PDN game to a game file\n"
        "       quorl-engine match --engine CMD --engine CMD --games N --movetime MS ...\n"
        "       quorl-engine --egdb DIR           the protocol with the endgame databases in DIR\n"
        "       quorl-engine egdb build DIR [--pieces N] [--threads T]\n"
        "                                         build the endgame databases\n"
        "options before bench or the protocol: --threads N (1-256), --hash MB (1-65536)\n",
        stderr);
    return 2;
}

// Longest input line kept; a longer one is read to its end and refused, so that input without
// line ends cannot use up memory.
const size_t MAX_LINE = 1 << 20;

// The next line without its end; false at end of input. tooLong tells a line cut at MAX_LINE.
bool ReadLine(std::streambuf* in, std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    bool any = false;
    for (int c = in->sbumpc(); c != std::char_traits<char>::eof(); c = in->sbumpc()) {
        if (c == '\n') return true;
        any = true;
        if (line.size() < MAX_LINE)
            line.push_back(char(c));
        else
            tooLong = true;
    }
    return any;
}

int Session(const char* egdbDir) {
    TOutput out(stdout);
    TEngineProtocol protocol(out);
    if (egdbDir) EgdbOpen(egdbDir, out);
    std::string line;
    bool tooLong = false;
    while (ReadLine(std::cin.rdbuf(), line, tooLong)) {
        if (tooLong) {
            out.Line("error line too long: more than " + std::to_string(MAX_LINE) + " characters");
            continue;
        }
        if (!protocol.HandleLine(line)) return 0;
    }
    // End of input: a running search is stopped and its move printed before leaving.
    protocol.Finish();
    return 0;
}

}  // namespace

// A whole decimal number within [low, high].
bool ParseOption(const char* text, int low, int high, int& value) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < low || v > high) return false;
    value = int(v);
    return true;
}

// --threads N and --hash MB, in any order before the command; false after a complaint.
bool ApplyOptions(int& argc, char**& argv) {
    while (argc >= 2 &&
           (std::strcmp(argv[1], "--threads") == 0 || std::strcmp(argv[1], "--hash") == 0)) {
        const bool threads = argv[1][2] == 't';
        int value = 0;
        if (argc < 3 || !ParseOption(argv[2], 1, threads ? MAX_THREADS : MAX_HASH_MB, value)) {
            std::fprintf(stderr,
                         threads ? "quorl-engine: --threads needs a count from 1 to %d\n"
                                 : "quorl-engine: --hash needs megabytes from 1 to %d\n",
                         threads ? MAX_THREADS : MAX_HASH_MB);
            return false;
        }
        if (threads) {
            SetThreads(value);
        } else if (!SetHashSize(value)) {
            std::fprintf(stderr, "quorl-engine: --hash %d: not enough memory\n", value);
            return false;
        }
        argc -= 2;
        argv += 2;
    }
    return true;
}

int main(int argc, char** argv) {
    if (!ApplyOptions(argc, argv)) return 2;
    if (argc == 1) return Session(nullptr);
    if (argc == 3 && std::strcmp(argv[1], "--egdb") == 0) return Session(argv[2]);
    if (std::strcmp(argv[1], "egdb") == 0) return EgdbCommandLine(argc, argv);
    const char* command = argv[1];
    if (std::strcmp(command, "match") == 0) return MatchCommand(argc - 2, argv + 2);
    if (std::strcmp(command, "bench") == 0 && argc == 2) {
        TOutput out(stdout);
        out.Line(BenchSummary(RunBench(out)));
        return 0;
    }
    if ((std::strcmp(command, "pdn") == 0 && argc == 3) ||
        (std::strcmp(command, "qrl") == 0 && argc == 4)) {
        if (command[0] == 'p') return PdnExport(argv[2], std::cout, std::cerr);
        return PdnImport(argv[2], argv[3], std::cerr);
    }
    return Usage();
}
