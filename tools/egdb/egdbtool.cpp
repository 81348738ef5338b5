/*
 * Runs the endgame database commands: planning and building from the shell, opening and probing
 * from the protocol. EgdbCommandLine checks all its words before any work starts, then hands over
 * to PrintPlan, EgdbBuildSlice or EgdbBuild; it returns 0 for success, 1 when a build or a flush
 * fails and 2 for bad usage. EgdbCommand serves protocol lines and answers through TOutput instead
 * of a status. The open databases and their cache are not passed around but shared, so what
 * EgdbOpen installs is what later probes use.
 */
#include "tools/egdb/egdbtool.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "egdb/builder.h"
#include "egdb/cache.h"
#include "egdb/plan.h"
#include "egdb/probe.h"
#include "egdb/slicefile.h"
#include "engine/search.h"
#include "tools/io/text.h"

namespace {

const char EGDB_USAGE[] =
    "usage: quorl-engine egdb build DIR [--pieces N | --slice NAME] [--threads T] [--memory GB]\n"
    "       quorl-engine egdb plan DIR --pieces N\n";

int BuildUsage() {
    std::fputs(EGDB_USAGE, stderr);
    return 2;
}

// A slice counts as built only when both its files exist; existence is all that is tested, not
// their contents.
bool BothOnFile(const std::string& dir, const TSliceKey& key) {
    return access(SlicePath(dir, key).c_str(), F_OK) == 0 &&
           access(DistancePath(dir, key).c_str(), F_OK) == 0;
}

// The units of a build by level, each with its slices' sizes and whether it is on file.
int PrintPlan(const std::string& dir, int pieces) {
    const std::vector<TEgdbPlanUnit> units = EgdbPlan(pieces);
    unsigned long long positions = 0;
    int slices = 0;
    for (const TEgdbPlanUnit& u : units) {
        positions += u.positions;
        slices += u.mirrored ? 2 : 1;
    }
    // The last unit's level is printed as the number of levels and the loop below groups
    // neighbours, so both count on EgdbPlan giving its units in rising order of level.
    const int levels = units.empty() ? 0 : units.back().level;
    std::printf("egdb plan %d pieces in %s: %d slices in %zu units on %d levels, %llu positions\n",
                pieces, dir.c_str(), slices, units.size(), levels, positions);
    // No step here: the inner loop moves i up to end, the first unit of the next level.
    for (size_t i = 0; i < units.size();) {
        size_t end = i;
        unsigned long long levelPositions = 0;
        while (end < units.size() && units[end].level == units[i].level)
            levelPositions += units[end++].positions;
        std::printf("level %d: %zu %s, %llu positions\n", units[i].level, end - i,
                    end - i == 1 ? "unit" : "units", levelPositions);
        for (; i < end; i++) {
            const TEgdbPlanUnit& u = units[i];
            const TSliceKey mirror = u.key.Swapped();
            // A mirrored unit's positions cover both slices, so the mirror's share is the
            // remainder: a unit of 220 whose own slice has 100 leaves 120.
            const unsigned long long own = TSliceIndex(u.key).Size();
            std::string line =
                "  " + EgdbSliceName(u.key) + " " + std::to_string(own) + " positions";
            if (u.mirrored)
                line += ", with " + EgdbSliceName(mirror) + " " +
                        std::to_string(u.positions - own) + " positions";
            if (BothOnFile(dir, u.key) && (!u.mirrored || BothOnFile(dir, mirror)))
                line += ", built";
            std::puts(line.c_str());
        }
    }
    // Each number of pieces on its own: what a build of one more piece adds.
    for (int p = 1; p <= pieces; p++) {
        int count = 0;
        unsigned long long sum = 0;
        const TEgdbPlanUnit* largest = nullptr;
        for (const TEgdbPlanUnit& u : units) {
            if (u.key.Pieces() != p) continue;
            count += u.mirrored ? 2 : 1;
            sum += u.positions;
            // The comparison is strict, so of equally large units the first is named. The pointer
            // stays null when no unit has p pieces, and that number then gets no line.
            if (largest == nullptr || u.positions > largest->positions) largest = &u;
        }
        if (largest)
            std::printf("%d %s: %d slices, %llu positions, largest unit %s of %llu\n", p,
                        p == 1 ? "piece" : "pieces", count, sum,
                        EgdbSliceName(largest->key).c_str(),
                        static_cast<unsigned long long>(largest->positions));
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int EgdbCommandLine(int argc, char** argv) {
    // Looked for before the argument count is tested, so that "egdb --help", only three words,
    // prints the usage on stdout with status 0 and not on stderr with status 2.
    for (int i = 2; i < argc && i < 4; i++) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(EGDB_USAGE, stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
    }
    // An option where the folder goes is a mistake, never a folder to fill.
    if (argc < 4 || argv[3][0] == '-') return BuildUsage();
    const bool plan = std::strcmp(argv[2], "plan") == 0;
    if (!plan && std::strcmp(argv[2], "build") != 0) return BuildUsage();
    TEgdbBuildOptions options;
    options.dir = argv[3];
    options.threads = int(std::thread::hardware_concurrency());
    // hardware_concurrency may return 0 when the number isn't known.
    if (options.threads < 1) options.threads = 1;
    TSliceKey slice;
    bool sliceGiven = false, piecesGiven = false;
    // Options are pairs of name and value, hence the step of 2, and a repeated option takes its
    // last value. The !plan tests let options that only a build has fall through to the usage.
    for (int i = 4; i < argc; i += 2) {
        if (i + 1 >= argc) return BuildUsage();
        if (std::strcmp(argv[i], "--pieces") == 0) {
            if (!ParseNumber(argv[i + 1], 2, EGDB_MAX_PIECES, options.pieces)) {
                std::fprintf(stderr, "quorl-engine: --pieces needs a number from 2 to %d\n",
                             EGDB_MAX_PIECES);
                return 2;
            }
            piecesGiven = true;
        } else if (std::strcmp(argv[i], "--slice") == 0 && !plan) {
            if (!EgdbSliceNamed(argv[i + 1], slice)) {
                std::fprintf(stderr, "quorl-engine: --slice %s: no such slice of up to %d pieces\n",
                             argv[i + 1], EGDB_MAX_PIECES);
                return 2;
            }
            sliceGiven = true;
        } else if (std::strcmp(argv[i], "--memory") == 0 && !plan) {
            char* end = nullptr;
            const double gigabytes = std::strtod(argv[i + 1], &end);
            // Refuses text without a number, text after the number as in 2GB, and values out of
            // range. The range test is written as a negation so that NaN, which fails both
            // comparisons, is refused too.
            if (end == argv[i + 1] || *end != 0 || !(gigabytes >= 0.01 && gigabytes <= 65536)) {
                std::fprintf(stderr, "quorl-engine: --memory needs gigabytes from 0.01 to 65536\n");
                return 2;
            }
            // Gigabytes are decimal: 2.5 becomes 2500000000 bytes. The upper limit keeps the
            // product well inside 64 bits.
            options.memory = uint64_t(gigabytes * 1e9);
        } else if (std::strcmp(argv[i], "--threads") == 0 && !plan) {
            if (!ParseNumber(argv[i + 1], 1, MAX_THREADS, options.threads)) {
                std::fprintf(stderr, "quorl-engine: --threads needs a number from 1 to %d\n",
                             MAX_THREADS);
                return 2;
            }
        } else {
            return BuildUsage();
        }
    }
    // A plan must be told its number of pieces; a build without --pieces goes on with what
    // TEgdbBuildOptions starts with.
    if (plan) return piecesGiven ? PrintPlan(options.dir, options.pieces) : BuildUsage();
    // One names a single slice and the other a whole set, so neither is allowed to win silently.
    if (sliceGiven && piecesGiven) return BuildUsage();
    TEgdbBuildReport report;
    std::string why;
    if (sliceGiven) {
        if (!EgdbBuildSlice(options, slice, report, why)) {
            std::fprintf(stderr, "quorl-engine: egdb build failed: %s\n", why.c_str());
            return 1;
        }
        if (report.slicesKept > 0)
            std::printf("egdb slice %s in %s: kept, already built\n", EgdbSliceName(slice).c_str(),
                        options.dir.c_str());
        else
            std::printf("egdb slice %s in %s: built, %llu positions in %.1f s\n",
                        EgdbSliceName(slice).c_str(), options.dir.c_str(), report.positions,
                        report.seconds);
        return 0;
    }
    // Progress is shown only on a terminal, so a redirected stderr doesn't collect it. A build of
    // a single slice has returned before this and sets none.
    if (isatty(fileno(stderr))) options.progress = stderr;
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
    // Problems don't rule out success: unless the count is 0, the info line still follows these
    // errors.
    for (const std::string& p : problems) out.Line("error " + p);
    if (pieces == 0) {
        if (problems.empty()) out.Line("error egdb: no slices in " + std::string(dir));
        return;
    }
    out.Line("info egdb " + std::to_string(pieces) + " pieces");
}

void EgdbProbe(const TPosition& position, TOutput& out) {
    // Indexed by the probe's value, so the order must follow its numbering: 0 draw, 1 win, 2 loss,
    // 3 unknown.
    static const char* const names[] = {"draw", "win", "loss", "unknown"};
    out.Line(std::string("probe ") + names[EgdbProbe(position.Board, position.Turn).value]);
}

bool IsEgdbCommand(std::string_view command) {
    return command == "egdb" || command == "probe" || command == "egdb-cache";
}

// Any word but probe and egdb-cache is handled as egdb, so callers must ask IsEgdbCommand first,
// and a new command has to be added in both places.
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
