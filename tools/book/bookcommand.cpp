/*
 * Turns the words after "book" into a book file, either by searching openings or by joining books
 * already built. BookCommand picks Build or Merge and hands on the words that follow. Build checks
 * its options, turns the openings into the strong engine's moves, searches them and writes the
 * entries; Merge loads its books, joins them and writes the result. Both write the file only after
 * all of that has succeeded, so an earlier error leaves an existing file alone. Errors and
 * progress go to standard error, the closing summary to standard output.
 */
#include "tools/book/bookcommand.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "strong/bitmovegen.h"
#include "strong/bitmovetext.h"
#include "strong/book.h"
#include "strong/bookbuilder.h"
#include "tools/io/text.h"
#include "tools/match/openings.h"

namespace {

const char BOOK_USAGE[] =
    "usage: quorl-engine book build OUT.book [--plies N] [--depth D | --movetime MS]\n"
    "                          [--threads T] [--margin M] [--moves K] [--openings FILE]\n"
    "                          [--shard K/N]\n"
    "       quorl-engine book merge OUT.book IN.book...\n";

const char BOOK_NOTES[] =
    "\n"
    "build searches every position on the way to the openings (each three-ply start unless\n"
    "--openings names a file of them) and from each opening on, for N plies (4), the positions\n"
    "its kept moves lead to. Each move of a position is searched on its own, to depth D (12)\n"
    "or for MS milliseconds; the best K moves (2) within M (6, a man is 100) of the best one\n"
    "are kept, weighted by their scores, never a move the search finds lost. T positions\n"
    "are searched at once (one a core). With --shard K/N only part K of the positions\n"
    "before and at the openings is built, with what follows them; merge puts the parts\n"
    "together, a position found in more than one keeping the moves of the first file. With\n"
    "a depth the file is the same on every run.\n";

// For words not understood: prints the reason and the usage, and gives status 2 for the caller to
// return as it is.
int Refuse(const std::string& why) {
    std::fprintf(stderr, "book: %s\n%s", why.c_str(), BOOK_USAGE);
    return 2;
}

// For work that failed although its words were understood: status 1, and no usage, which would not
// help.
int Fail(const std::string& why) {
    std::fprintf(stderr, "book: %s\n", why.c_str());
    return 1;
}

// A path that stat cannot read counts as no folder, so the name of a book still to be written
// passes.
bool IsFolder(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The match runner's openings as lines of the strong engine's moves.
bool StrongOpenings(const std::vector<TOpening>& openings, std::vector<strong::BookOpening>& lines,
                    std::string& error) {
    for (size_t i = 0; i < openings.size(); i++) {
        strong::BookOpening line;
        line.start = strong::Position::FromCore(openings[i].start);
        strong::Position p = line.start;
        for (const std::string& text : openings[i].moves) {
            strong::MoveList list;
            strong::GenerateMoves(p, list);
            strong::Move m;
            // Each text has to match a move of the position reached so far; any answer but Found
            // ends the conversion. Openings count from 1 in the message, so index 0 reads "opening
            // 1".
            if (strong::MatchMoveText(text, p, list, &m) != TMoveMatch::Found) {
                error = "opening " + std::to_string(i + 1) + ": illegal move " + text;
                return false;
            }
            line.moves.push_back(m);
            p = p.After(m);
        }
        lines.push_back(std::move(line));
    }
    return true;
}

// Passed to BuildBook for its progress lines; standard error keeps them apart from the summary.
void Report(void*, const std::string& line) {
    std::fprintf(stderr, "book: %s\n", line.c_str());
}

int Build(int argc, const char* const* argv) {
    // A leading dash means that an option stands where the file's name belongs, so no book is
    // written to a file called "--plies".
    if (argc < 1 || argv[0][0] == '-') return Refuse("build needs the book file to write");
    const std::string out = argv[0];
    if (IsFolder(out)) return Refuse(out + " is a folder");
    strong::BookBuildOptions options;
    // hardware_concurrency may answer 0 when the count is not known; the build needs at least one
    // thread.
    options.threads = int(std::thread::hardware_concurrency());
    if (options.threads < 1) options.threads = 1;
    std::string openingsFile;
    bool depthGiven = false, timeGiven = false;
    // Options come in pairs of name and value after the file: in "OUT.book --plies 6 --depth 10" i
    // is 1, then 3.
    for (int i = 1; i < argc; i += 2) {
        const std::string_view name = argv[i];
        if (i + 1 >= argc) return Refuse(std::string(name) + " needs a value");
        const std::string_view value = argv[i + 1];
        bool ok = true;
        if (name == "--plies") {
            ok = ParseNumber(value, 1, 64, options.plies);
        } else if (name == "--depth") {
            ok = ParseNumber(value, 1, 100, options.depth);
            depthGiven = true;
        } else if (name == "--movetime") {
            ok = ParseNumber(value, 1, 3600000, options.moveTimeMs);
            timeGiven = true;
        } else if (name == "--threads") {
            ok = ParseNumber(value, 1, 256, options.threads);
        } else if (name == "--margin") {
            ok = ParseNumber(value, 0, 1000, options.margin);
        } else if (name == "--moves") {
            ok = ParseNumber(value, 1, strong::kMaxMoves, options.moves);
        } else if (name == "--openings") {
            openingsFile = value;
            ok = !openingsFile.empty();
        } else if (name == "--shard") {
            // N is read first, as it is the upper limit for K: 3/8 sets shards to 8, then 3 passes
            // and ends as shard 2, counted from 0; 9/8 is refused.
            const size_t slash = value.find('/');
            ok = slash != std::string_view::npos &&
                 ParseNumber(value.substr(slash + 1), 1, 1 << 20, options.shards) &&
                 ParseNumber(value.substr(0, slash), 1, options.shards, options.shard);
            if (!ok) return Refuse("--shard needs K/N, part K of N parts, 1 <= K <= N");
            options.shard--;
        } else {
            return Refuse("unknown option " + std::string(name));
        }
        if (!ok) return Refuse("bad value for " + std::string(name) + ": " + std::string(value));
    }
    if (depthGiven && timeGiven) return Refuse("--depth and --movetime go apart");
    // Only when neither limit is given; a build with --movetime must not get a depth from here.
    if (!depthGiven && !timeGiven) options.depth = 12;

    std::vector<TOpening> openings;
    std::string error;
    if (openingsFile.empty())
        openings = ThreePlyOpenings();
    else if (!LoadOpenings(openingsFile, openings, error))
        return Fail(error);
    std::vector<strong::BookOpening> lines;
    if (!StrongOpenings(openings, lines, error)) return Fail(error);

    const auto start = std::chrono::steady_clock::now();
    std::vector<strong::BookEntry> entries;
    strong::BookBuildFigures figures;
    if (!strong::BuildBook(lines, options, nullptr, Report, nullptr, entries, figures, error))
        return Fail(error);
    if (!strong::WriteBook(out, entries.data(), entries.size(), error)) return Fail(error);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "book %s: %d entries (%zu bytes), %d positions, %lld moves searched, %lld nodes, "
        "%.1f s on %d threads\n",
        out.c_str(), figures.entries,
        strong::Book::kHeaderBytes + entries.size() * strong::Book::kEntryBytes, figures.positions,
        figures.searches, figures.nodes, seconds, options.threads);
    // Output is buffered, so a failed write, to a full disk say, may show only at the flush.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int Merge(int argc, const char* const* argv) {
    if (argc < 2) return Refuse("merge needs the book to write and the books to read");
    for (int i = 0; i < argc; i++)
        if (argv[i][0] == '-') return Refuse("unknown option " + std::string(argv[i]));
    const std::string out = argv[0];
    if (IsFolder(out)) return Refuse(out + " is a folder");
    // books owns what is loaded and order points into it for MergeBooks. Each book sits behind its
    // own pointer, so its address holds while the vector grows.
    std::vector<std::unique_ptr<strong::Book>> books;
    std::vector<const strong::Book*> order;
    for (int i = 1; i < argc; i++) {
        books.push_back(std::make_unique<strong::Book>());
        std::string error;
        if (!books.back()->Load(argv[i], error)) return Fail(error);
        // The order of the command line is kept, since the first file's moves win where a position
        // is in more than one.
        order.push_back(books.back().get());
    }
    const std::vector<strong::BookEntry> merged = strong::MergeBooks(order);
    std::string error;
    if (!strong::WriteBook(out, merged.data(), merged.size(), error)) return Fail(error);
    std::printf("book %s: %zu entries (%zu bytes) from %d books\n", out.c_str(), merged.size(),
                strong::Book::kHeaderBytes + merged.size() * strong::Book::kEntryBytes, argc - 1);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int BookCommand(int argc, const char* const* argv) {
    // --help wins wherever it stands, even among build's options, before any file is touched.
    for (int i = 0; i < argc; i++) {
        if (std::string_view(argv[i]) == "--help") {
            std::fputs(BOOK_USAGE, stdout);
            std::fputs(BOOK_NOTES, stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
    }
    if (argc < 1) return Refuse("build or merge?");
    const std::string_view what = argv[0];
    if (what == "build") return Build(argc - 1, argv + 1);
    if (what == "merge") return Merge(argc - 1, argv + 1);
    return Refuse("unknown command " + std::string(what));
}
