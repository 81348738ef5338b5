/*
 * Builds opening book entries by searching positions level by level. BuildBook first replays the
 * openings into a list of distinct positions and takes its shard of them. SearchLevel then spreads
 * a level over the threads, and SearchNode scores each legal move of a position by searching the
 * position after it. Back on the calling thread, the good moves become entries and the positions
 * they lead to form the next level, until no position has plies left. Only the workers write to
 * the nodes during a level, and they are joined before the results are read. MergeBooks joins
 * finished books, such as those of separate shards.
 */
#include "strong/bookbuilder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "core/threadstart.h"
#include "strong/bitmovegen.h"
#include "strong/search.h"

namespace strong {

namespace {

constexpr int kLost = -9500;  // a score at or below it: the search sees the move lose

struct ScoredMove {
    Move move;
    int score;  // for the side to move of the node
};

// One position to search. The history and the reversible count travel with it because the search
// is given the game so far, not just the position.
struct Node {
    Position position;
    std::vector<uint64_t> history;  // keys of the positions before it, oldest first
    int reversible = 0;             // of the last plies, how many no capture nor man move
    int remaining = 1;              // plies of the book from it on: 1 is its own moves only
    // Filled by the search.
    std::vector<ScoredMove> moves;
    long long nodes = 0;
};

using Clock = std::chrono::steady_clock;

int Seconds(Clock::time_point since) {
    return int(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - since).count());
}

// Each move of the node searched on its own, from an empty table so that the result does not
// depend on what the thread searched before.
void SearchNode(Search& search, const Limits& limits, const std::atomic<bool>* stop, Node& node) {
    // Clearing once per node is enough: the moves of one node share the table but are searched in
    // a fixed order, so with a fixed depth the scores do not depend on which thread takes the
    // node.
    search.Clear();
    MoveList list;
    GenerateMoves(node.position, list);
    std::vector<uint64_t> keys = node.history;
    keys.push_back(node.position.key);
    node.moves.clear();
    for (const Move& m : list) {
        // Only a king's move without a capture extends the run of reversible plies; a capture or a
        // man's move starts it again at 0.
        const bool reversible = !m.IsCapture() && (node.position.kings & Bit(m.from)) != 0;
        search.SetHistory(keys.data(), int(keys.size()), reversible ? node.reversible + 1 : 0);
        // The limits apply to each move, so a node with 10 moves at 500 ms each may take about 5
        // seconds. The score comes back from the opponent's side and is negated below.
        const Result r = search.Run(node.position.After(m), limits, stop, nullptr, nullptr);
        // The other side without a move has lost at once.
        const int score = r.hasMove ? -r.score : 10000 - 1;
        node.moves.push_back(ScoredMove{m, score});
        node.nodes += r.nodes;
    }
}

// The nodes searched by `threads` threads, each taking the next node not yet taken.
bool SearchLevel(std::vector<Node>& nodes, std::vector<std::unique_ptr<Search>>& searches,
                 const Limits& limits, const std::atomic<bool>* stop, BookBuildReport report,
                 void* context, int level, std::string& error) {
    std::atomic<size_t> next{0};
    std::atomic<size_t> finished{0};
    auto work = [&](Search* search) {
        for (;;) {
            if (stop != nullptr && stop->load()) return;
            // fetch_add gives each index to one worker, so the nodes need no lock as long as the
            // vector is not resized. A worker that draws an index past the end leaves, which also
            // covers levels with fewer nodes than threads.
            const size_t i = next.fetch_add(1);
            if (i >= nodes.size()) return;
            SearchNode(*search, limits, stop, nodes[i]);
            finished.fetch_add(1);
        }
    };
    std::vector<std::thread> threads(searches.size());
    size_t started = 0;
    // Each thread gets a Search of its own, since a search and its table are not shared here.
    for (; started < threads.size(); started++)
        if (!StartThread(threads[started], work, searches[started].get())) break;
    if (started < threads.size()) {
        // Those running are called off; none of their work is kept.
        next.store(nodes.size());
        // Joining is required before returning: the workers use the local counters and nodes by
        // reference. Each one finishes the node it is on and then finds no index left.
        for (size_t i = 0; i < started; i++) threads[i].join();
        error = "cannot start " + std::to_string(threads.size()) + " threads";
        return false;
    }
    const Clock::time_point start = Clock::now();
    int told = 0;
    // The stop test is needed as well as the count, because stopped workers leave nodes untaken
    // and finished would then never reach the size.
    while (finished.load() < nodes.size() && !(stop != nullptr && stop->load())) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (report != nullptr && Seconds(start) >= told + 30) {
            told = Seconds(start);
            report(context, "level " + std::to_string(level) + ": " +
                                std::to_string(finished.load()) + " of " +
                                std::to_string(nodes.size()) + " positions searched");
        }
    }
    for (std::thread& t : threads) t.join();
    // A stop discards the whole level, even one just completed, because a search cut short may
    // have left scores that are not to be trusted in a book.
    if (stop != nullptr && stop->load()) {
        error = "stopped";
        return false;
    }
    return true;
}

std::string CheckOptions(const BookBuildOptions& o) {
    if (o.plies < 1 || o.plies > 64) return "the plies must be 1 to 64";
    // Refuses both settings together as well as neither. A negative value beside a valid one gets
    // past this line and is caught by the next two.
    if ((o.depth > 0) == (o.moveTimeMs > 0)) return "give a depth or a time for each move";
    if (o.depth < 0 || o.depth > 100) return "the depth must be 1 to 100";
    if (o.moveTimeMs < 0) return "the time must be positive";
    if (o.threads < 1 || o.threads > 256) return "the threads must be 1 to 256";
    if (o.margin < 0 || o.margin > 1000) return "the margin must be 0 to 1000";
    if (o.moves < 1 || o.moves > kMaxMoves) return "the moves kept must be 1 to 128";
    if (o.shards < 1 || o.shard < 0 || o.shard >= o.shards) return "no such shard";
    if (o.hashMb < 1) return "the table needs a size";
    return "";
}

}  // namespace

int BookWeight(int behind, int margin) {
    if (behind <= 0 || margin <= 0) return Book::kMaxWeight;
    // With a margin of 6, a move 3 behind gets 255 / 4 = 63.75, rounded to 64, and one 6 behind
    // gets 255 / 16, rounded to 16. The floor of 1 below matters only for moves well outside the
    // margin, as a weight of 0 is not valid in a book.
    const double w = Book::kMaxWeight * std::exp2(-4.0 * behind / margin);
    return w < 1 ? 1 : int(std::lround(w));
}

bool BuildBook(const std::vector<BookOpening>& openings, const BookBuildOptions& options,
               const std::atomic<bool>* stop, BookBuildReport report, void* context,
               std::vector<BookEntry>& entries, BookBuildFigures& figures, std::string& error) {
    entries.clear();
    figures = BookBuildFigures{};
    if (const std::string why = CheckOptions(options); !why.empty()) {
        error = why;
        return false;
    }

    // The positions on the way to each opening, then its own, each once, in the order met.
    std::vector<Node> level;
    // From a position's key to its index in level. If one opening passes through a position and
    // another ends there, the position is listed once and remaining is raised from 1 to
    // options.plies. The history kept is that of the first line to reach it.
    std::unordered_map<uint64_t, size_t> seedIndex;
    for (size_t o = 0; o < openings.size(); o++) {
        Node node;
        node.position = openings[o].start;
        const std::vector<Move>& line = openings[o].moves;
        // Runs one step past the last move, so that the opening's own position is recorded before
        // the break.
        for (size_t ply = 0; ply <= line.size(); ply++) {
            const bool end = ply == line.size();
            const int remaining = end ? options.plies : 1;
            const auto [it, added] = seedIndex.emplace(node.position.key, level.size());
            if (added) {
                node.remaining = remaining;
                level.push_back(node);
            } else if (level[it->second].remaining < remaining) {
                level[it->second].remaining = remaining;
            }
            if (end) break;
            const Move& m = line[ply];
            MoveList list;
            GenerateMoves(node.position, list);
            bool legal = false;
            // The move must equal a generated one, because After relies on a move the generator
            // lists.
            for (const Move& l : list) legal = legal || l == m;
            if (!legal) {
                error = "opening " + std::to_string(o + 1) + ": move " + std::to_string(ply + 1) +
                        " is not legal";
                return false;
            }
            const bool reversible = !m.IsCapture() && (node.position.kings & Bit(m.from)) != 0;
            // The old position's key goes into the history before After replaces the position.
            node.history.push_back(node.position.key);
            node.reversible = reversible ? node.reversible + 1 : 0;
            node.position = node.position.After(m);
        }
    }
    // Sharding comes after duplicates are removed, so the shards split one agreed numbering: shard
    // 1 of 3 takes positions 1, 4, 7 and so on, counting from 0. All shards need the same openings
    // in the same order.
    if (options.shards > 1) {
        std::vector<Node> mine;
        for (size_t i = size_t(options.shard); i < level.size(); i += size_t(options.shards))
            mine.push_back(level[i]);
        level.swap(mine);
    }

    std::vector<std::unique_ptr<Search>> searches;
    for (int t = 0; t < options.threads; t++) {
        searches.push_back(std::make_unique<Search>());
        if (!searches.back()->SetHashMb(options.hashMb)) {
            error = "not enough memory for " + std::to_string(options.threads) + " tables of " +
                    std::to_string(options.hashMb) + " MB";
            return false;
        }
    }
    Limits limits;
    limits.depth = options.depth;
    limits.moveTimeMs = options.moveTimeMs;

    // Keys already searched or queued by this build. It starts with this shard's positions only,
    // so two shards may reach the same later position and both hold entries for it.
    std::unordered_set<uint64_t> seen;
    for (const Node& n : level) seen.insert(n.position.key);
    const Clock::time_point start = Clock::now();
    for (int round = 0; !level.empty(); round++) {
        if (!SearchLevel(level, searches, limits, stop, report, context, round, error))
            return false;
        std::vector<Node> next;
        int kept = 0;
        for (const Node& node : level) {
            figures.positions++;
            figures.searches += (long long)node.moves.size();
            figures.nodes += node.nodes;
            // Best first, equal scores in the generator's order.
            std::vector<ScoredMove> ranked = node.moves;
            // The sort must be stable: with equal scores, the cut to options.moves would otherwise
            // not be sure to keep the same moves.
            std::stable_sort(
                ranked.begin(), ranked.end(),
                [](const ScoredMove& a, const ScoredMove& b) { return a.score > b.score; });
            if (ranked.size() > size_t(options.moves)) ranked.resize(size_t(options.moves));
            const int best = ranked.empty() ? 0 : ranked[0].score;
            for (const ScoredMove& s : ranked) {
                // With a best score of 40 and a margin of 6, moves down to 34 stay. If even the
                // best is at or below kLost, the position gets no entries.
                if (s.score <= kLost || s.score < best - options.margin) continue;
                entries.push_back(BookEntry{node.position.key, s.move,
                                            BookWeight(best - s.score, options.margin)});
                kept++;
                if (node.remaining <= 1) continue;
                Node child;
                child.position = node.position.After(s.move);
                // A position reached by two move orders is searched once, with the history of the
                // first. The entry above is added either way, so the move leading here is kept.
                if (!seen.insert(child.position.key).second) continue;
                child.history = node.history;
                child.history.push_back(node.position.key);
                const bool reversible =
                    !s.move.IsCapture() && (node.position.kings & Bit(s.move.from)) != 0;
                child.reversible = reversible ? node.reversible + 1 : 0;
                child.remaining = node.remaining - 1;
                next.push_back(std::move(child));
            }
        }
        if (report != nullptr)
            report(context, "level " + std::to_string(round) + ": " + std::to_string(level.size()) +
                                " positions, " + std::to_string(kept) + " moves kept, " +
                                std::to_string(Seconds(start)) + " s");
        level.swap(next);
    }
    figures.entries = int(entries.size());
    return true;
}

std::vector<BookEntry> MergeBooks(const std::vector<const Book*>& books) {
    std::vector<BookEntry> merged;
    std::unordered_set<uint64_t> taken;
    for (const Book* book : books) {
        // Keys of the current book are held apart until the book is done. Put straight into taken,
        // a position's first entry would shut out its other moves from the same book.
        std::unordered_set<uint64_t> mine;
        for (int i = 0; i < book->Size(); i++) {
            const BookEntry& e = book->Entry(i);
            if (taken.count(e.key) != 0) continue;
            merged.push_back(e);
            mine.insert(e.key);
        }
        taken.insert(mine.begin(), mine.end());
    }
    return merged;
}

}  // namespace strong
