#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "strong/bitmove.h"
#include "strong/bitposition.h"
#include "strong/book.h"

// The opening book built by the engine itself. Every position on the way to the openings and
// each opening's own position are searched, and from each opening on, the positions the kept
// moves lead to, for a number of plies. Each legal move of a position is searched on its own
// (with a fixed depth or time), so it has a score; the best few moves within the margin of the
// best one are kept, weighted by how close they come, and a move the search finds lost is
// never kept.

namespace strong {

struct BookBuildOptions {
    int plies = 4;       // moves the book holds from each opening's position on, 1 or more
    int depth = 0;       // each move's search to this nominal depth, or
    int moveTimeMs = 0;  // for this long (a build then differs from run to run)
    int threads = 1;     // positions searched at once, each by a one-thread search
    int margin = 6;      // a move kept within this much of the best (a man is 100)
    int moves = 2;       //   and among the best this many of its position
    int shard = 0;       // this build takes the openings shard, shard + shards, ...
    int shards = 1;      //   of shards parts
    int hashMb = 16;     // each search's table
};

struct BookBuildFigures {
    int positions = 0;       // searched
    long long searches = 0;  // one for each move of those positions
    long long nodes = 0;
    int entries = 0;
};

// Where the book starts: a position and the moves played from it to the opening's position.
struct BookOpening {
    Position start;
    std::vector<Move> moves;
};

// A line of progress, from the thread that called BuildBook.
using BookBuildReport = void (*)(void* context, const std::string& line);

// The weight of a move that scores `behind` below the position's best move, within the margin:
// 255 for the best, halved for each quarter of the margin.
int BookWeight(int behind, int margin);

// Builds the book from the openings (each move legal where it is played). The positions on the
// way to each opening (its start included) and the openings' own are numbered in the order first
// met and each shard takes its part of that list. With a fixed depth the entries are the same on
// every run, with any thread count. False, with the reason in error, when the options are out of
// range, a line does not play out, a thread or a table cannot be had, or stop is set.
bool BuildBook(const std::vector<BookOpening>& openings, const BookBuildOptions& options,
               const std::atomic<bool>* stop, BookBuildReport report, void* context,
               std::vector<BookEntry>& entries, BookBuildFigures& figures, std::string& error);

// The books' entries together: a position in more than one book keeps the moves of the first
// book that has it.
std::vector<BookEntry> MergeBooks(const std::vector<const Book*>& books);

}  // namespace strong
