/*
 * Runs the annotate command: reads a file of PDN games, has the engine score the moves, and writes
 * the games back with marks, comments and, if asked, pictures. Once the options are checked, a
 * first pass over the text counts and checks the games, which gives the progress bar its total; a
 * second pass analyses them. Text and pictures gather in memory and are written at the end, so an
 * interrupt during the searches leaves the files as they were. The signal handler only sets flags,
 * which AnalyseGame and the end of the command read.
 */
#include "tools/analysis/annotate.h"

#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "record/pdn.h"
#include "record/safewrite.h"
#include "tools/analysis/analysis.h"
#include "tools/analysis/gameplot.h"
#include "tools/egdb/egdbtool.h"
#include "tools/io/output.h"
#include "tools/search/thinking.h"

namespace {

// Set by Ctrl+C or a kill: the searches stop and nothing is written.
std::atomic<bool> Interrupted{false};
volatile std::sig_atomic_t InterruptSignal = 0;

// The number is stored before the flag, so that code which sees Interrupted set finds the number
// ready for the exit status. A handler may do little more than such stores; printing or allocating
// here could deadlock.
extern "C" void OnInterrupt(int signal) {
    InterruptSignal = signal;
    Interrupted.store(true);
}

// The whole text must be a decimal number: "12x" stops strtol before the end, "" leaves end at
// text, and an overflow sets errno, which is why errno is cleared first. On failure value keeps
// what it held. The bounds must fit an int, as the result is narrowed to one.
bool Number(const char* text, long low, long high, int& value) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < low || v > high) return false;
    value = int(v);
    return true;
}

// The char pointers point into argv and own nothing.
struct TAnnotateOptions {
    const char* in = nullptr;
    const char* out = nullptr;  // standard output when null
    TAnalysisLimits limits;
    TMarkThresholds thresholds;
    int threads = 0;  // 0 keeps the count as it is (one, or the --threads before the command)
    int hashMb = 0;   // 0 keeps the table as it is
    const char* egdb = nullptr;
    int game = 0;                // 0 for every game
    const char* plot = nullptr;  // the picture's file, .svg or .png
    bool png = false;
    int plotWidth = 800, plotHeight = 360;
};

// Only text is lowered, so end must be given in lower case: "GAME.SVG" ends with ".svg".
bool EndsWith(const std::string& text, const char* end) {
    const std::string e = end;
    if (text.size() < e.size()) return false;
    for (size_t i = 0; i < e.size(); i++)
        if (std::tolower((unsigned char)text[text.size() - e.size() + i]) != e[i]) return false;
    return true;
}

// "WxH", each from 100 to 10000 pixels.
bool ParseSize(const std::string& text, int& width, int& height) {
    // Split at the first x, so that in "800x360x2" the height is "360x2", which Number refuses.
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    const std::string w = text.substr(0, x), h = text.substr(x + 1);
    return Number(w.c_str(), 100, 10000, width) && Number(h.c_str(), 100, 10000, height);
}

// Returns the exit status for a wrong command line, 2, to tell it from the 1 of a failed run.
int UsageError(const std::string& why) {
    std::fprintf(
        stderr,
        "annotate: %s\n"
        "usage: quorl-engine annotate IN.pdn [-o OUT.pdn] [--movetime MS | --depth D]\n"
        "         [--threads N] [--hash MB] [--egdb DIR] [--game N]\n"
        "         [--inaccuracy N] [--mistake N] [--blunder N]\n"
        "         [--plot FILE.svg|FILE.png] [--plot-size WxH] [--engine classic|strong]\n",
        why.c_str());
    return 2;
}

// Fills options; on a mistake returns false with the reason in why.
bool ParseOptions(int argc, char** argv, TAnnotateOptions& o, std::string& why) {
    bool timeGiven = false, depthGiven = false;
    // The engine first: the depths it takes depend on it.
    for (int i = 0; i + 1 < argc; i++)
        if (std::strcmp(argv[i], "--engine") == 0) ParseEngineName(argv[i + 1], o.limits.engine);
    // The upper bound of --depth in the table below, which is why the engine had to be known
    // before the options are read in order.
    const int maxDepth =
        o.limits.engine == TEngineKind::Strong ? MAX_STRONG_DEPTH : MAX_CLASSIC_DEPTH;
    for (int i = 0; i < argc; i++) {
        const std::string a = argv[i];
        if (a.empty() || a[0] != '-') {
            if (o.in != nullptr) {
                why = "one input file only (" + a + ")";
                return false;
            }
            o.in = argv[i];
            continue;
        }
        // Each option takes a value, so one that stands last is refused here, before its name is
        // looked at.
        if (i + 1 >= argc) {
            why = a + " needs a value";
            return false;
        }
        const char* v = argv[++i];
        struct TNumber {
            const char* name;
            int* value;
            long low, high;
        };
        // Built anew for each option, since it points into o. The lower bound of 1 keeps 0 free
        // for its meaning of "not given" in threads, hashMb and game.
        const TNumber numbers[] = {
            {"--movetime", &o.limits.moveTimeMs, 1, 86400000},
            {"--depth", &o.limits.depth, 1, maxDepth},
            {"--threads", &o.threads, 1, MAX_THREADS},
            {"--hash", &o.hashMb, 1, MAX_HASH_MB},
            {"--game", &o.game, 1, 1 << 30},
            {"--inaccuracy", &o.thresholds.inaccuracy, 1, 100000},
            {"--mistake", &o.thresholds.mistake, 1, 100000},
            {"--blunder", &o.thresholds.blunder, 1, 100000},
        };
        bool known = false;
        for (const TNumber& n : numbers) {
            if (a != n.name) continue;
            known = true;
            if (!Number(v, n.low, n.high, *n.value)) {
                why = a + " needs a whole number from " + std::to_string(n.low) + " to " +
                      std::to_string(n.high);
                return false;
            }
        }
        // Recorded apart from the values, because moveTimeMs has a default and could not show
        // whether the option was used.
        if (a == "--movetime") timeGiven = true;
        if (a == "--depth") depthGiven = true;
        if (a == "-o") {
            o.out = v;
        } else if (a == "--engine") {
            // The early scan ignored a bad name; it is reported here.
            if (!ParseEngineName(v, o.limits.engine)) {
                why = "--engine needs classic or strong";
                return false;
            }
        } else if (a == "--egdb") {
            o.egdb = v;
        } else if (a == "--plot") {
            o.plot = v;
            o.png = EndsWith(v, ".png");
            if (!o.png && !EndsWith(v, ".svg")) {
                why = "--plot needs a file name ending in .svg or .png";
                return false;
            }
        } else if (a == "--plot-size") {
            if (!ParseSize(v, o.plotWidth, o.plotHeight)) {
                why = "--plot-size needs WIDTHxHEIGHT, each from 100 to 10000 pixels";
                return false;
            }
        } else if (!known) {
            why = "unknown option " + a;
            return false;
        }
    }
    if (o.in == nullptr) {
        why = "no input file";
        return false;
    }
    if (timeGiven && depthGiven) {
        why = "--movetime or --depth, not both";
        return false;
    }
    if (!depthGiven) o.limits.depth = 0;
    const TMarkThresholds& t = o.thresholds;
    // Checked with the defaults filled in, so --inaccuracy 100 alone is refused against the
    // default mistake of 90. Equal thresholds pass; JudgeMove tests the largest first, so the
    // graver mark then wins.
    if (!(t.inaccuracy <= t.mistake && t.mistake <= t.blunder)) {
        why = "the thresholds must grow: --inaccuracy <= --mistake <= --blunder";
        return false;
    }
    return true;
}

// Rounds to the nearest second and shows two units at most: 125 gives "2m05s" and 3725 gives
// "1h02m", its seconds dropped.
std::string Duration(double seconds) {
    const long s = long(seconds + 0.5);
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%ldh%02ldm", s / 3600, s / 60 % 60);
    else if (s >= 60)
        std::snprintf(text, sizeof text, "%ldm%02lds", s / 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%lds", s);
    return text;
}

// A progress bar on standard error, drawn only when it is a terminal.
class TProgressBar {
  public:
    TProgressBar(int gameCount, long long positionCount)
        : shown(isatty(STDERR_FILENO) == 1),
          games(gameCount),
          positions(positionCount),
          start(std::chrono::steady_clock::now()) {}
    // Wipes the bar on the early returns too; after an explicit Clear it does nothing.
    ~TProgressBar() { Clear(); }

    void Show(int game, int move, int moves) {
        // Called once for each position searched, so done runs towards the total counted in the
        // first pass.
        done++;
        if (!shown) return;
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Assumes the rest goes at the average pace so far: 10 of 40 positions in 20 s leaves 2 s
        // times 30, shown as "1m00s". The guard keeps the time from going negative should done
        // pass the total.
        const double left =
            done == 0 ? 0.0
                      : elapsed / double(done) * double(positions > done ? positions - done : 0);
        const int width = 30;
        // With 10 of 40 done, 30 * 10 / 40 gives 7 marks. A total of 0 shows a full bar instead of
        // dividing by zero.
        const int filled = positions == 0 ? width : int(width * done / positions);
        std::string bar(size_t(std::min(filled, width)), '#');
        bar.resize(width, '.');
        // The carriage return redraws over the same line, and the spaces at the end cover a few
        // characters left by a longer one.
        std::fprintf(stderr, "\rgame %d of %d  move %d/%d  [%s]  %s left   ", game, games, move,
                     moves, bar.c_str(), Duration(left).c_str());
        std::fflush(stderr);
        drawn = true;
    }
    void Clear() {
        if (!drawn) return;
        // Back to the start of the line, then the terminal's code to erase to its end.
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        drawn = false;
    }

  private:
    bool shown;
    bool drawn = false;
    int games;
    long long positions;
    long long done = 0;
    std::chrono::steady_clock::time_point start;
};

// The output goes whole into its file, or to standard output, with Ctrl+C and kills held off
// meanwhile, so that an interruption never leaves a part of it.
bool WriteOutput(const char* path, const std::string& text,
                 const std::vector<std::pair<std::string, std::string>>& pictures,
                 std::string& why) {
    sigset_t block, saved;
    sigemptyset(&block);
    sigaddset(&block, SIGINT);
    sigaddset(&block, SIGTERM);
    sigaddset(&block, SIGHUP);
    // The old mask is saved and put back, so that signals the caller had blocked stay blocked.
    pthread_sigmask(SIG_BLOCK, &block, &saved);
    bool ok;
    if (path == nullptr) {
        std::cout << text;
        std::cout.flush();
        ok = bool(std::cout);
        if (!ok) why = "cannot write the annotated games";
    } else {
        ok = SafeWriteFile(path, text, &why);
    }
    // Testing ok first stops at the first failure, so that a later write cannot replace its reason
    // in why.
    for (size_t i = 0; ok && i < pictures.size(); i++)
        ok = SafeWriteFile(pictures[i].first, pictures[i].second, &why);
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    return ok;
}

std::string Settings(const TAnnotateOptions& o) {
    std::string s = o.limits.depth > 0 ? "depth " + std::to_string(o.limits.depth)
                                       : std::to_string(o.limits.moveTimeMs) + " ms a move";
    // Asks for the count in force, since o.threads is 0 when the option was not given.
    if (Threads() > 1) s += ", " + std::to_string(Threads()) + " threads";
    s += std::string(", ") + EngineName(o.limits.engine) + " engine";
    return s;
}

}  // namespace

// Returns 0 when all went well, 1 when something failed or a game could not be read, 2 for a wrong
// command line, and 128 plus the signal's number when interrupted. The engine passed in is a
// default that --engine overrides.
int AnnotateCommand(int argc, char** argv, TEngineKind engine) {
    TAnnotateOptions options;
    options.limits.engine = engine;
    std::string why;
    if (!ParseOptions(argc, argv, options, why)) return UsageError(why);

    std::string text;
    if (!ReadTextFile(options.in, text, why)) {
        std::fprintf(stderr, "annotate: %s\n", why.c_str());
        return 1;
    }
    // The games are read one at a time, here to be counted and checked and again to be
    // annotated, so that a large file takes little more memory than its text; the game asked
    // for alone is kept.
    int count = 0, failed = 0, readable = 0;
    long long positions = 0;
    TPdnGame asked;
    ForEachPdnGame(text, [&](TPdnGame& game) {
        count++;
        if (options.game > 0 && game.number != options.game) return true;
        // An unreadable game is reported but does not end the run; it makes the final exit status
        // 1.
        if (!game.error.empty()) {
            std::fprintf(stderr, "annotate: %s: game %d: %s\n", options.in, game.number,
                         game.error.c_str());
            failed++;
        } else {
            positions += PositionsToSearch(game);
            readable++;
        }
        if (options.game == 0) return true;
        // Moved out because the walk hands over one game at a time; returning false asks for no
        // more.
        asked = std::move(game);
        return false;
    });
    if (count == 0) {
        std::fprintf(stderr, "annotate: %s: no game in the file\n", options.in);
        return 1;
    }
    // A number past the end matches no game, so the walk has gone through the file and count is
    // its full total.
    if (options.game > count) {
        std::fprintf(stderr, "annotate: %s: no game %d, the file holds %d\n", options.in,
                     options.game, count);
        return 1;
    }
    // The reason was already printed in the walk above.
    if (options.game > 0 && failed > 0) return 1;

    if (options.hashMb > 0 && !SetHashSize(options.hashMb)) {
        std::fprintf(stderr, "annotate: --hash %d: not enough memory\n", options.hashMb);
        return 1;
    }
    if (options.threads > 0 && !SetThreads(options.threads)) {
        std::fprintf(stderr, "annotate: --threads %d: cannot start a thread\n", options.threads);
        return 1;
    }
    if (!PrepareEngine(options.limits.engine)) {
        std::fputs("annotate: the strong engine cannot have its table or threads\n", stderr);
        return 1;
    }
    TOutput messages(stderr);
    if (options.egdb != nullptr) EgdbOpen(options.egdb, messages);

    // Installed only now: until here Ctrl+C has its usual effect, and there is no output to
    // protect yet.
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);

    TProgressBar bar(readable, positions);

    std::ostringstream out;
    std::vector<std::pair<std::string, std::string>> pictures;
    // Needs the first pass, since PlotPath is told for the first picture already whether others
    // follow.
    const bool severalPictures = readable > 1;
    bool pictureFailed = false;
    int k = 0;
    // Each game in its place, with the text around it as it stood: the byte order mark, the
    // blank lines and their line ends.
    auto annotate = [&](const TPdnGame& game) {
        if (!game.error.empty()) {
            // Kept as it stood: what cannot be read is not ours to change.
            WritePdnInPlace(game, out);
            return true;
        }
        // Counts readable games only, to match the bar's total: with the second of three
        // unreadable, the third shows as "game 2 of 2".
        k++;
        TGameAnalysis analysis;
        const bool whole = AnalyseGame(
            game, options.limits, options.thresholds, Interrupted,
            [&](int move, int moves) { bar.Show(k, move, moves); }, analysis);
        if (!whole) return false;
        // Written to a string of its own first, as WritePdnInPlace takes the new text whole to set
        // it where the game stood.
        std::ostringstream annotated;
        WritePdnGame(AnnotatedGame(game, analysis, Settings(options)), annotated);
        WritePdnInPlace(game, annotated.str(), out);
        if (options.plot != nullptr) {
            const TPicture picture =
                GamePlot(game, analysis, options.plotWidth, options.plotHeight);
            std::string bytes = options.png ? std::string() : PictureSvg(picture);
            // Only the PNG can fail; its reason stays in why, which outlives the lambda, and is
            // printed after the walk.
            if (options.png && !PicturePng(picture, bytes, why)) {
                pictureFailed = true;
                return false;
            }
            // Held back until the searches are over, so that an interrupt leaves no picture
            // without its game.
            pictures.emplace_back(PlotPath(options.plot, game.number, severalPictures),
                                  std::move(bytes));
        }
        return true;
    };
    if (options.game > 0) {
        // Alone, the game keeps the file's byte order mark and ends its last line.
        const std::string_view mark = "\xEF\xBB\xBF";
        asked.before = text.compare(0, mark.size(), mark) == 0 ? mark : "";
        // Keeps the rest of the game's last line with its own line end. Without a newline, find
        // gives npos, which plus 1 wraps to 0, so the text becomes empty and the next line
        // supplies "\n".
        asked.after = asked.after.substr(0, asked.after.find('\n') + 1);
        if (asked.after.empty() || asked.after.back() != '\n') asked.after = "\n";
        annotate(asked);
    } else {
        ForEachPdnGame(text, annotate);
    }
    if (pictureFailed) {
        std::fprintf(stderr, "annotate: %s; nothing written\n", why.c_str());
        return 1;
    }
    bar.Clear();
    // Tested even when the walk ran to its end, as a signal may come after the last search.
    // SIGINT, number 2, gives 130, as shells report it.
    if (Interrupted.load()) {
        std::fprintf(stderr, "annotate: interrupted; nothing written\n");
        return 128 + (InterruptSignal != 0 ? int(InterruptSignal) : SIGINT);
    }
    if (!WriteOutput(options.out, out.str(), pictures, why)) {
        std::fprintf(stderr, "annotate: %s\n", why.c_str());
        return 1;
    }
    // The readable games have been written by now; the status still tells that others were not
    // annotated.
    return failed == 0 ? 0 : 1;
}
