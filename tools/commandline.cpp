/*
 * Holds the program's usage and help texts, reads the options that stand before the command, and
 * opens the strong engine's network and book. ApplyOptions takes pairs of option and value off the
 * front of the words, applies cache, threads and hash itself and hands back the folder, engine,
 * book and network. OpenNetwork and OpenBook take such names, where null means not given and "off"
 * means none. A file asked for by name must load, while trouble with a default one is only
 * reported. The int results are exit statuses, 0 meaning go on.
 */
#include "tools/commandline.h"

#include <cstring>
#include <string_view>

#include "egdb/cache.h"
#include "engine/search.h"
#include "tools/io/text.h"

#ifndef QUORL_VERSION
// The build may define the version; it has to be a string literal, as PrintVersion joins it to the
// literals beside it.
#define QUORL_VERSION "unknown"
#endif

namespace {

// One synopsis a line, as the manual page shows them.
const char* const SYNOPSIS =
    "Usage: quorl-engine [--threads N] [--hash MB] [--egdb-cache MB] [--egdb DIR] "
    "[--engine classic|strong] [--book FILE|off] [--net FILE|off]\n"
    "  or:  quorl-engine [--threads N] [--hash MB] bench [--engine classic|strong]\n"
    "  or:  quorl-engine pdn FILE.qrl\n"
    "  or:  quorl-engine qrl FILE.pdn OUT.qrl [--game N]\n"
    "  or:  quorl-engine match --engine CMD --engine CMD --games N --movetime MS "
    "[--openings FILE] [--concurrency K] [--pgn OUT.pdn] [--shard K/N]\n"
    "  or:  quorl-engine match merge FILE.pdn... [--openings FILE] [--pgn OUT.pdn]\n"
    "  or:  quorl-engine egdb build DIR [--pieces N | --slice NAME] [--threads T] [--memory GB]\n"
    "  or:  quorl-engine egdb plan DIR --pieces N\n"
    "  or:  quorl-engine book build OUT.book [--plies N] [--depth D | --movetime MS] "
    "[--threads T] [--margin M] [--moves K] [--openings FILE] [--shard K/N]\n"
    "  or:  quorl-engine book merge OUT.book IN.book...\n"
    "  or:  quorl-engine pdn --list FILE.pdn\n"
    "  or:  quorl-engine [--threads N] [--hash MB] annotate IN.pdn [-o OUT.pdn] "
    "[--movetime MS | --depth D] [--threads N] [--hash MB] [--egdb DIR] [--game N] "
    "[--inaccuracy N] [--mistake N] [--blunder N] [--plot FILE.svg|FILE.png] "
    "[--plot-size WxH] [--engine classic|strong]\n"
    "  or:  quorl-engine --help\n"
    "  or:  quorl-engine --version\n";

// Shown by annotate's own help only. The full help takes its annotate line from SYNOPSIS, so a new
// option belongs in both.
const char* const ANNOTATE_SYNOPSIS =
    "Usage: quorl-engine [--threads N] [--hash MB] annotate IN.pdn [-o OUT.pdn]\n"
    "         [--movetime MS | --depth D] [--threads N] [--hash MB] [--egdb DIR]\n"
    "         [--game N] [--inaccuracy N] [--mistake N] [--blunder N]\n"
    "         [--plot FILE.svg|FILE.png] [--plot-size WxH] [--engine classic|strong]\n"
    "Search every move of the games of IN.pdn and write them with a score after each\n"
    "move, ?! ? ?? marks and, where the move played loses at least the inaccuracy,\n"
    "the engine's move and line.\n"
    "\n";

// Shared by the full help and annotate's own, so both show the same defaults. The numbers in
// brackets are plain text and do not follow a default changed in the code.
const char* const ANNOTATE_OPTIONS =
    "Annotate options:\n"
    "  -o OUT.pdn            the annotated games (else standard output)\n"
    "  --movetime MS         milliseconds for each position (1000), or\n"
    "  --depth D             each position searched to depth D\n"
    "  --game N              game N of the file only\n"
    "  --inaccuracy N, --mistake N, --blunder N\n"
    "                        score lost (a man is 100) from which a move is marked ?!,\n"
    "                        ? and ?? (40, 90, 200); the engine's move is named from the\n"
    "                        inaccuracy on\n"
    "  --plot FILE.svg|.png  a picture of each game's scores (FILE-N for several games)\n"
    "  --plot-size WxH       its size in pixels (800x360)\n"
    "  --engine classic|strong\n"
    "                        the engine that searches (strong)\n";

}  // namespace

// For a command line not understood: returns 2, so that a caller can print and leave in one
// statement.
int Usage(std::FILE* err) {
    std::fputs(SYNOPSIS, err);
    std::fputs("Try 'quorl-engine --help' for more information.\n", err);
    return 2;
}

// The text after the synopsis is a printf format: three %d take the thread, hash and cache limits
// and then %s the annotate options, in the order of the arguments. A percent sign meant as text
// has to be written twice there.
void PrintHelp(std::FILE* out) {
    std::fputs(SYNOPSIS, out);
    std::fprintf(
        out,
        "The checkers engines of quorl without a window. Without a command it reads the line\n"
        "protocol on standard input and answers on standard output; at the end of the input\n"
        "the work already asked for runs to its end, then it exits. The options --threads,\n"
        "--hash and --egdb-cache go before the command, and with the protocol, bench or\n"
        "annotate --engine, and with the protocol --egdb and --book, in any order.\n"
        "\n"
        "Commands:\n"
        "  bench                 search the fixed bench positions and print the node-count\n"
        "                        signature (of the classic engine unless --engine is given)\n"
        "  pdn FILE.qrl          print a game file as PDN\n"
        "  qrl FILE.pdn OUT.qrl  convert the first PDN game of a file (or game N) to a game\n"
        "                        file\n"
        "  pdn --list FILE.pdn   one line per game: number, players, event, date, result,\n"
        "                        moves\n"
        "  annotate IN.pdn       search every move of the games, write them back with\n"
        "                        scores, ?! ? ?? marks and the engine's better moves\n"
        "  match                 play a match between two engine command lines\n"
        "  match merge FILE.pdn...\n"
        "                        put the games of a match's shards together\n"
        "  egdb build DIR        build the endgame databases in DIR\n"
        "  egdb plan DIR         the slices of a build in the order they can be built apart,\n"
        "                        by level\n"
        "  book build OUT.book   build the strong engine's opening book by searching the\n"
        "                        openings' positions\n"
        "  book merge OUT.book IN.book...\n"
        "                        put the books of a build's shards together\n"
        "\n"
        "Options:\n"
        "  --engine classic|strong\n"
        "                        the engine that plays and analyses: the strong one (the\n"
        "                        default), or the classic engine of quorl's levels\n"
        "  --threads N           searchers working on every search, 1 to %d (before bench\n"
        "                        or the protocol), of both engines\n"
        "  --hash MB             the transposition table in MiB, 1 to %d (before bench or\n"
        "                        the protocol), of each engine (classic 2, strong 64 unless\n"
        "                        given)\n"
        "  --egdb DIR            the protocol with the endgame databases in DIR\n"
        "  --book FILE|off       the protocol with the strong engine's opening book FILE,\n"
        "                        or none (default: quorl.book beside the program, in\n"
        "                        ../share/quorl from it or in ~/.local/share/quorl)\n"
        "  --net FILE|off        the strong engine evaluates with the network FILE (.qnet),\n"
        "                        or by hand (off); default: quorl-1.qnet, looked for as\n"
        "                        the book is, else by hand; with any command\n"
        "  --egdb-cache MB       memory for the databases' blocks in MiB, 1 to %d\n"
        "                        (default an eighth of the memory, 64 to 1024)\n"
        "  --help                print this help and exit (after a command: its usage)\n"
        "  --version             print the version and exit\n"
        "\n"
        "Match options:\n"
        "  --engine CMD          an engine's command line, split into words by the runner;\n"
        "                        given twice. Its standard error is passed on a whole line\n"
        "                        at a time, marked \"engine N stderr: \"\n"
        "  --games N             the number of games\n"
        "  --movetime MS         milliseconds for each move\n"
        "  --openings FILE       openings from a PDN file or a file of positions (of a\n"
        "                        merge: those the match was played from)\n"
        "  --concurrency K       games played at once\n"
        "  --pgn OUT.pdn         write every game to OUT.pdn (of a merge: the merged games)\n"
        "  --shard K/N           play only the K-th of N parts of the games\n"
        "\n"
        "%s"
        "\n"
        "Endgame database options:\n"
        "  --pieces N            databases up to N pieces\n"
        "  --slice NAME          build only the slice NAME and its mirror, once the slices\n"
        "                        it needs are built\n"
        "  --threads T           builder threads (one for each core unless given)\n"
        "\n"
        "Book options:\n"
        "  --plies N             moves the book holds from each opening on (4)\n"
        "  --depth D, --movetime MS\n"
        "                        each move of a position searched to depth D (12) or for MS\n"
        "                        milliseconds\n"
        "  --margin M, --moves K\n"
        "                        the best K moves (2) within M (6) of the best one are kept\n"
        "  --threads T           positions searched at once (one for each core unless given)\n"
        "  --openings FILE       the openings (each three-ply start unless given)\n"
        "  --shard K/N           build only the K-th of N parts of the positions\n"
        "\n"
        "Protocol commands: position, go, stop, isready, newgame, engine, book, threads,\n"
        "hash, perft, eval, fen, bench, egdb, egdb-cache, probe, quit.\n"
        "\n"
        "Exit status: 0 when done, 1 on a failure, 2 for a command line not understood.\n",
        MAX_THREADS, MAX_HASH_MB, TBlockCache::MAX_MEGABYTES, ANNOTATE_OPTIONS);
}

// Returns false and prints nothing for a name without a branch here, match, egdb and book among
// them, which leaves the caller to choose what to show.
bool PrintCommandHelp(const char* command, std::FILE* out) {
    const std::string_view name = command;
    if (name == "bench") {
        std::fprintf(
            out,
            "Usage: quorl-engine [--threads N] [--hash MB] bench [--engine classic|strong]\n"
            "Search the fixed bench positions and print the node-count signature: the\n"
            "classic engine's unless --engine (before or after bench) names another.\n"
            "\n"
            "Options (before bench):\n"
            "  --threads N           searchers working on every search, 1 to %d\n"
            "  --hash MB             the transposition table in MiB, 1 to %d\n"
            "  --engine classic|strong\n"
            "                        the engine benched (classic)\n",
            MAX_THREADS, MAX_HASH_MB);
    } else if (name == "pdn") {
        std::fputs(
            "Usage: quorl-engine pdn FILE.qrl\n"
            "  or:  quorl-engine pdn --list FILE.pdn\n"
            "Print a game file as PDN, or one line per game of a PDN file: number, players,\n"
            "event, date, result, moves.\n",
            out);
    } else if (name == "qrl") {
        std::fputs(
            "Usage: quorl-engine qrl FILE.pdn OUT.qrl [--game N]\n"
            "Convert the first PDN game of a file, or game N, to a game file.\n",
            out);
    } else if (name == "annotate") {
        std::fputs(ANNOTATE_SYNOPSIS, out);
        std::fputs(ANNOTATE_OPTIONS, out);
    } else {
        return false;
    }
    return true;
}

void PrintVersion(std::FILE* out) {
    std::fputs("quorl-engine " QUORL_VERSION "\n", out);
}

// Takes options off the front of argv up to the first word that is none of them, then applies
// them. Returns 0, 2 for a missing or bad value, or 1 when a setting cannot be had. argc, argv and
// egdb may have changed even on a failure; *engine is written only on success.
int ApplyOptions(int& argc, char**& argv, std::FILE* err, const char*& egdb,
                 TEngineOption* engine) {
    // All read before any is applied, so that a wrong word anywhere changes nothing.
    int threads = 0, hashMb = 0, cacheMb = 0;
    TEngineOption chosen;
    egdb = nullptr;
    // argv[0] is the program's name at first, so options start at argv[1]. One given twice keeps
    // its last value, as the later pass overwrites the earlier.
    while (argc >= 2) {
        const std::string_view name = argv[1];
        if (name == "--engine") {
            // With fewer than three words the option is the last one and has no value; that test
            // comes first so that argv[2] is not read then. The other options follow the same
            // pattern.
            if (argc < 3 || !ParseEngineName(argv[2], chosen.kind)) {
                std::fputs("quorl-engine: --engine needs classic or strong\n", err);
                return 2;
            }
            // Lets a caller tell an engine the user named from the default: bench runs the classic
            // one unless an engine is given.
            chosen.given = true;
        } else if (name == "--book") {
            if (argc < 3 || argv[2][0] == '\0') {
                std::fputs("quorl-engine: --book needs a file or off\n", err);
                return 2;
            }
            chosen.book = argv[2];
        } else if (name == "--net") {
            if (argc < 3 || argv[2][0] == '\0') {
                std::fputs("quorl-engine: --net needs a file or off\n", err);
                return 2;
            }
            chosen.net = argv[2];
        } else if (name == "--egdb") {
            if (argc < 3 || argv[2][0] == '\0') {
                std::fputs("quorl-engine: --egdb needs a folder\n", err);
                return 2;
            }
            // Points into argv, with no copy made, so the words have to outlive its use.
            egdb = argv[2];
        } else if (name == "--egdb-cache") {
            // The accepted range starts at 1, which leaves 0 to mean not given after the loop; the
            // same holds for threads and hash.
            if (argc < 3 || !ParseNumber(argv[2], 1, TBlockCache::MAX_MEGABYTES, cacheMb)) {
                std::fprintf(err, "quorl-engine: --egdb-cache needs megabytes from 1 to %d\n",
                             TBlockCache::MAX_MEGABYTES);
                return 2;
            }
        } else if (name == "--threads") {
            if (argc < 3 || !ParseNumber(argv[2], 1, MAX_THREADS, threads)) {
                std::fprintf(err, "quorl-engine: --threads needs a count from 1 to %d\n",
                             MAX_THREADS);
                return 2;
            }
        } else if (name == "--hash") {
            if (argc < 3 || !ParseNumber(argv[2], 1, MAX_HASH_MB, hashMb)) {
                std::fprintf(err, "quorl-engine: --hash needs megabytes from 1 to %d\n",
                             MAX_HASH_MB);
                return 2;
            }
        } else {
            // The command, or a word not known here, ends the options and stays at argv[1] for the
            // caller, who also has to deal with an unknown option.
            break;
        }
        // Drops the pair: "quorl-engine --threads 4 bench" has argc 4, and after one pass argc is
        // 2, argv[0] is "4" and argv[1] is "bench". So argv[0] is no longer the program's name
        // once an option has been read.
        argc -= 2;
        argv += 2;
    }
    // From here on the words are good and a failure means that the machine could not supply what
    // was asked, hence 1 and not 2. Settings go in one after another: when threads fail, a new
    // cache size is already in force.
    if (cacheMb > 0 && !EgdbCache().Resize(cacheMb)) {
        std::fprintf(err, "quorl-engine: --egdb-cache %d: not enough memory\n", cacheMb);
        return 1;
    }
    if (threads > 0 && !SetThreads(threads)) {
        std::fprintf(err, "quorl-engine: --threads %d: cannot start a thread\n", threads);
        return 1;
    }
    if (hashMb > 0 && !SetHashSize(hashMb)) {
        std::fprintf(err, "quorl-engine: --hash %d: not enough memory\n", hashMb);
        return 1;
    }
    // A caller with no use for the engine, book and network passes null; those options are still
    // checked and taken off the words.
    if (engine != nullptr) *engine = chosen;
    return 0;
}

// Settles how the strong engine evaluates. Without a name, shipped decides between looking for the
// default network and using none; "off" means none; any other name is a file that has to load, and
// 1 is returned if it does not.
int OpenNetwork(const char* net, bool shipped, std::FILE* err) {
    if (net == nullptr && shipped) {
        // A problem here is reported but is no failure, as the user named no network and the
        // engine can evaluate by hand.
        if (const std::string problem = LoadShippedNetwork(); !problem.empty())
            std::fprintf(err, "quorl-engine: %s\n", problem.c_str());
        return 0;
    }
    // Null has to be tested before strcmp, which must not be given it. Only the exact word counts,
    // so a file called off can be reached as ./off.
    if (net == nullptr || std::strcmp(net, "off") == 0) {
        UnloadNetwork();
        return 0;
    }
    std::string error;
    if (!LoadNetwork(net, error)) {
        std::fprintf(err, "quorl-engine: --net %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// Chooses the strong engine's book: none for "off", the named file, or, for null, one looked for
// in the default places. Returns 1 only when a named book does not load.
int OpenBook(const char* book, std::FILE* err) {
    std::string error;
    if (book != nullptr && std::strcmp(book, "off") == 0) {
        CloseBook();
    } else if (book != nullptr) {
        if (!LoadBook(book, error)) {
            std::fprintf(err, "quorl-engine: --book %s\n", error.c_str());
            return 1;
        }
    } else if (std::string path; !LoadFoundBook(path, error) && !path.empty()) {
        // Reached only when path was filled in and the load still failed. With an empty path
        // nothing is said; either way play goes on without a book and the result is 0.
        std::fprintf(err, "quorl-engine: %s; playing without a book\n", error.c_str());
    }
    return 0;
}
