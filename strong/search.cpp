#include "strong/search.h"

#include <chrono>

#include "strong/bitmovegen.h"

// A first plain alpha-beta: legal moves and material only, until the full search lands.

namespace strong {

struct Search::Impl {
    int threads = 1;
    long long nodes = 0;
    const std::atomic<bool>* stop = nullptr;
};

namespace {

int Material(const Position& p) {
    const TPlayer us = p.side;
    const TPlayer them = Opponent(us);
    return 100 * (PopCount(p.Men(us)) - PopCount(p.Men(them))) +
           130 * (PopCount(p.Kings(us)) - PopCount(p.Kings(them)));
}

int AlphaBeta(const Position& p, int depth, int ply, int alpha, int beta, long long& nodes) {
    nodes++;
    MoveList list;
    GenerateMoves(p, list);
    if (list.size == 0) return ply - 10000;
    if (depth <= 0 && !list.IsCapture()) return Material(p);
    for (const Move& m : list) {
        const int score = -AlphaBeta(p.After(m), depth - 1, ply + 1, -beta, -alpha, nodes);
        if (score > alpha) alpha = score;
        if (alpha >= beta) break;
    }
    return alpha;
}

}  // namespace

Search::Search() : impl_(new Impl) {}
Search::~Search() {
    delete impl_;
}
bool Search::SetHashMb(int megabytes) {
    return megabytes > 0;
}
bool Search::SetThreads(int threads) {
    if (threads < 1 || threads > 256) return false;
    impl_->threads = threads;
    return true;
}
int Search::Threads() const {
    return impl_->threads;
}
void Search::Clear() {}
void Search::SetHistory(const uint64_t*, int, int) {}

Result Search::Run(const Position& root, const Limits& limits, const std::atomic<bool>* stop,
                   ProgressFn progress, void* context) {
    const auto start = std::chrono::steady_clock::now();
    Result result;
    MoveList list;
    GenerateMoves(root, list);
    if (list.size == 0) return result;
    result.hasMove = true;
    result.best = list[0];
    result.pv[0] = list[0];
    result.pvLength = 1;
    const int maxDepth = limits.depth > 0 ? limits.depth : 6;
    long long nodes = 0;
    for (int depth = 1; depth <= maxDepth; depth++) {
        if (stop && stop->load()) break;
        int alpha = -10001;
        Move best = list[0];
        for (const Move& m : list) {
            const int score = -AlphaBeta(root.After(m), depth - 1, 1, -10001, -alpha, nodes);
            if (score > alpha) {
                alpha = score;
                best = m;
            }
        }
        result.best = best;
        result.pv[0] = best;
        result.score = alpha;
        result.depth = depth;
        result.selDepth = depth;
        result.nodes = nodes;
        result.timeMs = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - start)
                                .count());
        if (progress) {
            const Progress pr{depth,         depth,     alpha,          nodes,
                              result.timeMs, result.pv, result.pvLength};
            progress(context, pr);
        }
        if (limits.nodes > 0 && nodes >= limits.nodes) break;
    }
    return result;
}

int Search::Evaluate(const Position& position) const {
    return Material(position);
}

}  // namespace strong
