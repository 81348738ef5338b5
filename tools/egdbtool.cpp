/*
 * Builds endgame databases from the shell, and opens and probes them and sizes their cache for
 * protocol lines. EgdbCommandLine reads its options, runs EgdbBuild and reports by exit status: 0
 * when done, 1 when the build fails, 2 for bad words. EgdbCommand expects a command that
 * IsEgdbCommand has accepted and answers in lines on TOutput; a folder has to be opened through it
 * before probes can use that folder.
 */
#include "egdbtool.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "builder.h"
#include "cache.h"
#include "probe.h"
#include "text.h"

namespace {

int BuildUsage() {
    std::fputs("usage: quorl-engine egdb build DIR [--pieces N] [--threads T]\n", stderr);
    return 2;
}

}  // namespace

int EgdbCommandLine(int argc, char** argv) {
    // Testing argc first keeps argv[2] and argv[3] within reach: a build needs four words, the
    // last of them the folder.
    if (argc < 4 || std::strcmp(argv[2], "build") != 0) return BuildUsage();
    TEgdbBuildOptions options;
    options.dir = argv[3];
    options.threads = int(std::thread::hardware_concurrency());
    if (options.threads < 1) options.threads = 1;
    // Names stand at 4, 6 and so on, each with its value after it. With five words the name at 4
    // has no value, 5 >= 5 holds and the usage is printed.
    for (int i = 4; i < argc; i += 2) {
        if (i + 1 >= argc) return BuildUsage();
        if (std::strcmp(argv[i], "--pieces") == 0) {
            if (!ParseNumber(argv[i + 1], 2, EGDB_MAX_PIECES, options.pieces)) {
                std::fprintf(stderr, "quorl-engine: --pieces needs a number from 2 to %d\n",
                             EGDB_MAX_PIECES);
                return 2;
            }
        } else if (std::strcmp(argv[i], "--threads") == 0) {
            if (!ParseNumber(argv[i + 1], 1, 1024, options.threads)) {
                std::fputs("quorl-engine: --threads needs a number from 1 to 1024\n", stderr);
                return 2;
            }
        } else {
            return BuildUsage();
        }
    }
    if (isatty(fileno(stderr))) options.progress = stderr;
    TEgdbBuildReport report;
    std::string why;
    if (!EgdbBuild(options, report, why)) {
        std::fprintf(stderr, "quorl-engine: egdb build failed: %s\n", why.c_str());
        return 1;
    }
    std::printf("egdb %d pieces in %s: %d slices built, %d kept, %llu positions in %.1f s\n",
                options.pieces, options.dir.c_str(), report.slicesBuilt, report.slicesKept,
                report.positions, report.seconds);
    return 0;
}

void EgdbOpen(std::string_view dir, TOutput& out) {
    std::vector<std::string> problems;
    const int pieces = EgdbInstall(std::string(dir), problems);
    for (const std::string& p : problems) out.Line("error " + p);
    // Some slices may open although others failed, so errors and the info line can appear
    // together. With none open, the line about no slices is added only if no problem has already
    // told why.
    if (pieces == 0) {
        if (problems.empty()) out.Line("error egdb: no slices in " + std::string(dir));
        return;
    }
    out.Line("info egdb " + std::to_string(pieces) + " pieces");
}

void EgdbProbe(const TPosition& position, TOutput& out) {
    static const char* const names[] = {"draw", "win", "loss", "unknown"};
    // The call with board and turn is a different overload, not this function again.
    out.Line(std::string("probe ") + names[EgdbProbe(position.Board, position.Turn).value]);
}

bool IsEgdbCommand(std::string_view command) {
    return command == "egdb" || command == "probe" || command == "egdb-cache";
}

void EgdbCommand(std::string_view command, std::string_view args, const TPosition& position,
                 TOutput& out) {
    args = Trimmed(args);
    if (command == "probe") {
        if (!args.empty())
            out.Line("error probe takes no arguments");
        else
            EgdbProbe(position, out);
    } else if (command == "egdb-cache") {
        int megabytes = 0;
        const std::string text(args);
        // The range is checked before Resize, so a bad number never reaches the cache. After a
        // failed Resize the size in the message is asked of the cache itself.
        if (!ParseNumber(args, 1, TBlockCache::MAX_MEGABYTES, megabytes))
            out.Line("error egdb-cache needs megabytes from 1 to " +
                     std::to_string(TBlockCache::MAX_MEGABYTES));
        else if (!EgdbCache().Resize(megabytes))
            out.Line("error egdb-cache " + text + ": not enough memory, the cache keeps its " +
                     std::to_string(EgdbCache().Megabytes()) + " MB");
    } else if (args.empty()) {
        out.Line("error egdb needs a folder");
    } else {
        EgdbOpen(args, out);
    }
}
