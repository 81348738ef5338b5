// quorl-data: the training data of the strong engine's network, made from its own games.
//   quorl-data openings --count N [--plies MIN-MAX] [--seed S] -o FILE
//   quorl-data extract GAMES.pdn … -o OUT.qdat [--egdb DIR] [--engine CMD] [--depth D]
//                      [--workers K] [--min-ply P] [--exclude KNOWN.qdat]...
//   quorl-data dump FILE.qdat [--limit N]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/fen.h"
#include "core/safefile.h"
#include "egdb/egdb.h"
#include "record/pdn.h"
#include "tools/data/extract.h"
#include "tools/data/randomopenings.h"
#include "tools/data/trainingdata.h"
#include "tools/io/text.h"
#include "tools/match/child_engine.h"

namespace {

// Printed to stdout with status 0 for --help, and to stderr with status 2 by Usage.
const char kUsage[] =
    "usage: quorl-data openings --count N [--plies MIN-MAX] [--seed S] -o FILE\n"
    "       quorl-data extract GAMES.pdn ... -o OUT.qdat [--egdb DIR] [--engine CMD]\n"
    "                  [--depth D] [--workers K] [--min-ply P] [--exclude KNOWN.qdat]...\n"
    "       quorl-data dump FILE.qdat [--limit N]\n";

// Returns the exit status so that a caller can report and leave in one statement. An empty reason
// prints the synopsis alone.
int Usage(const std::string& why) {
    if (!why.empty()) std::fprintf(stderr, "quorl-data: %s\n", why.c_str());
    std::fputs(kUsage, stderr);
    return 2;
}

// Uses the steady clock, so a change of the system time does not disturb the measured durations.
double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The value after option argv[i], as a number in low..high.
bool NumberAfter(int argc, char** argv, int& i, int low, int high, int& value) {
    // The bound is tested before i moves, so argv is not read past its end. Once a value is there,
    // i has moved on even if the number is refused, so false has to end the parsing.
    return i + 1 < argc && ParseNumber(argv[++i], low, high, value);
}

int Openings(int argc, char** argv) {
    TRandomOpeningOptions options;
    std::string out;
    for (int i = 2; i < argc; i++) {
        // A copy of the option's name, still right for the message below after NumberAfter has
        // moved i. A refused --count or --seed value falls through to that last branch and is
        // reported as a bad option.
        const std::string a = argv[i];
        int n = 0;
        if (a == "--count" && NumberAfter(argc, argv, i, 1, 10000000, n))
            options.count = n;
        else if (a == "--seed" && NumberAfter(argc, argv, i, 0, 2147483647, n))
            options.seed = uint64_t(n);
        else if (a == "--plies" && i + 1 < argc) {
            std::string_view range = argv[++i];
            // A single number fixes the length: "4" gives 4 to 4. With a dash, the first number
            // becomes the lower bound for the second, so "2-6" is taken and "6-2" is refused.
            const size_t dash = range.find('-');
            int low = 0, high = 0;
            if (dash == std::string_view::npos) {
                if (!ParseNumber(range, 0, 40, low))
                    return Usage("bad --plies " + std::string(range));
                high = low;
            } else if (!ParseNumber(range.substr(0, dash), 0, 40, low) ||
                       !ParseNumber(range.substr(dash + 1), low, 40, high))
                return Usage("bad --plies " + std::string(range));
            options.minPlies = low;
            options.maxPlies = high;
        } else if (a == "-o" && i + 1 < argc)
            out = argv[++i];
        else
            return Usage("bad option " + a);
    }
    if (out.empty()) return Usage("openings needs -o FILE");
    const std::vector<TPosition> openings = RandomOpenings(options);
    const std::string text = OpeningsText(openings);
    TSafeFile file;
    std::string error;
    // The steps are chained, so Commit is reached only after the file was created and the whole
    // text written.
    if (!file.Create(out, TSafeFile::FOLLOW_LINKS, error) ||
        !file.Write(text.data(), text.size()) || !file.Commit(error)) {
        std::fprintf(stderr, "quorl-data: %s\n", error.c_str());
        return 1;
    }
    // Prints the number really made, which can be below --count when the walks find too few
    // distinct positions.
    std::printf("openings %zu\n", openings.size());
    return 0;
}

// Runs the stages in a fixed order: known positions, games, databases, engine, output. A bad
// command line gives status 2 and a failed stage gives 1; both leave before the output is written.
int Extract(int argc, char** argv) {
    std::vector<std::string> games, excluded;
    std::string out, egdbDir, engine;
    TScoreOptions score;
    int minPly = 0;
    for (int i = 2; i < argc; i++) {
        const std::string a = argv[i];
        if (a == "-o" && i + 1 < argc)
            out = argv[++i];
        else if (a == "--egdb" && i + 1 < argc)
            egdbDir = argv[++i];
        else if (a == "--engine" && i + 1 < argc)
            engine = argv[++i];
        else if (a == "--exclude" && i + 1 < argc)
            excluded.push_back(argv[++i]);
        else if (a == "--depth") {
            // The option is matched before its value is read, so a wrong value gets its own
            // message. Without the option, the default from TScoreOptions stands.
            if (!NumberAfter(argc, argv, i, 1, 60, score.depth)) return Usage("bad --depth");
        } else if (a == "--workers") {
            if (!NumberAfter(argc, argv, i, 1, 256, score.workers)) return Usage("bad --workers");
        } else if (a == "--min-ply") {
            if (!NumberAfter(argc, argv, i, 0, 1000, minPly)) return Usage("bad --min-ply");
        } else if (!a.empty() && a[0] == '-')
            return Usage("bad option " + a);
        else
            games.push_back(a);
    }
    if (out.empty()) return Usage("extract needs -o OUT.qdat");
    if (games.empty()) return Usage("extract needs games");
    std::string error;
    // Without --engine, score.engine stays empty, and that is what skips the search stage further
    // down.
    if (!engine.empty() && !SplitCommand(engine, score.engine, error)) return Usage(error);

    auto start = std::chrono::steady_clock::now();
    TPositionCollector collector(minPly);
    // The known records go in before any game is added, because the collector checks a position
    // only at the moment it takes it.
    for (const std::string& path : excluded) {
        std::vector<training_data::Record> known;
        if (!training_data::ReadFile(path, known, error)) {
            std::fprintf(stderr, "quorl-data: %s\n", error.c_str());
            return 1;
        }
        collector.Exclude(known);
    }
    for (const std::string& path : games) {
        std::string text;
        if (!ReadTextFile(path.c_str(), text, error)) {
            std::fprintf(stderr, "quorl-data: %s\n", error.c_str());
            return 1;
        }
        collector.Add(text);
    }
    // A reference into the collector, not a copy: the labels and scores set below land in the very
    // records that are written at the end.
    std::vector<training_data::Record>& records = collector.Records();
    const TCollectStats& stats = collector.Stats();
    std::printf("games %d (unreadable %d, not ended by the rules %d)\n", stats.games,
                stats.unreadable, stats.unfinished);
    std::printf("quiet positions %lld, repeats %lld, kept %zu (%.1f s)\n", stats.positions,
                stats.duplicates, records.size(), Seconds(start));

    if (!egdbDir.empty()) {
        start = std::chrono::steady_clock::now();
        TEgdb databases;
        std::vector<std::string> problems;
        const int pieces = databases.Open(egdbDir, problems);
        // Problems are printed but do not stop the run by themselves; only finding no database at
        // all does.
        for (const std::string& p : problems)
            std::fprintf(stderr, "quorl-data: egdb: %s\n", p.c_str());
        if (pieces == 0) {
            std::fprintf(stderr, "quorl-data: no endgame databases in %s\n", egdbDir.c_str());
            return 1;
        }
        // Done before the search because skipExact is on by default: a record given an exact value
        // here is then not sent to an engine.
        const long long labelled = LabelFromDatabases(databases, records);
        std::printf("in the %d-piece databases %lld (%.1f s)\n", pieces, labelled, Seconds(start));
    }
    if (!score.engine.empty()) {
        start = std::chrono::steady_clock::now();
        EndEnginesOnSignal();
        const bool terminal = isatty(fileno(stderr));
        double lastReport = 0;
        // ScoreWithEngine calls this about twice a second from this thread. Reports are thinned to
        // one a second on a terminal and one in 30 seconds elsewhere, but the call with done equal
        // to total always gets through. lastReport lives outside the lambda so that it lasts
        // between calls.
        score.progress = [&](long long done, long long total) {
            const double now = Seconds(start);
            if (now - lastReport < (terminal ? 1.0 : 30.0) && done < total) return;
            lastReport = now;
            // On a terminal the carriage return overwrites the same line, so a newline is added
            // only after the last report. Elsewhere each report is a line of its own.
            std::fprintf(stderr, terminal ? "\rsearched %lld of %lld" : "searched %lld of %lld\n",
                         done, total);
            if (terminal && done >= total) std::fputc('\n', stderr);
        };
        long long scored = 0;
        if (!ScoreWithEngine(score, records, scored, error)) {
            std::fprintf(stderr, "quorl-data: %s\n", error.c_str());
            return 1;
        }
        std::printf("searched to depth %d: %lld scored (%.1f s)\n", score.depth, scored,
                    Seconds(start));
    }
    // The only write of the output, made once every requested stage has succeeded.
    if (!training_data::WriteFile(out, records, error)) {
        std::fprintf(stderr, "quorl-data: %s\n", error.c_str());
        return 1;
    }
    std::printf("wrote %zu records to %s\n", records.size(), out.c_str());
    return 0;
}

int Dump(int argc, char** argv) {
    if (argc < 3) return Usage("dump needs a file");
    // -1 means no limit, while --limit 0 is valid and prints no records.
    int limit = -1;
    for (int i = 3; i < argc; i++) {
        if (std::strcmp(argv[i], "--limit") == 0 &&
            NumberAfter(argc, argv, i, 0, 2147483647, limit))
            continue;
        return Usage("bad option " + std::string(argv[i]));
    }
    std::vector<training_data::Record> records;
    std::string error;
    if (!training_data::ReadFile(argv[2], records, error)) {
        std::fprintf(stderr, "quorl-data: %s\n", error.c_str());
        return 1;
    }
    // Indexed by the exact value plus one, so -1 prints loss, 0 draw and 1 win. The print below
    // tests for kNotInDatabases first, so that value is not used as an index.
    const char* exact[] = {"loss", "draw", "win"};
    for (size_t i = 0; i < records.size() && (limit < 0 || i < size_t(limit)); i++) {
        const training_data::Record& r = records[i];
        TPosition position;
        training_data::PositionOf(r.pieces, position);
        // The temporary strings behind the c_str() calls live until the end of this statement, so
        // the pointers stay valid for printf. A record without the scored flag shows "-" instead
        // of its score field.
        std::printf("%s ply %d result %d score %s exact %s\n", FormatFen(position).c_str(), r.ply,
                    r.result,
                    (r.flags & training_data::kFlagScored) ? std::to_string(r.score).c_str() : "-",
                    r.exact == training_data::kNotInDatabases ? "-" : exact[r.exact + 1]);
    }
    // Output is buffered, so a failure such as a full disk may only show at the flush; it then
    // becomes status 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage("");
    // The commands receive the full argv, which is why their own parsing starts at index 2.
    const std::string command = argv[1];
    if (command == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command == "openings") return Openings(argc, argv);
    if (command == "extract") return Extract(argc, argv);
    if (command == "dump") return Dump(argc, argv);
    return Usage("unknown command " + command);
}
