#include "strong/worker.h"

#include <algorithm>
#include <cmath>

#include "egdb/blockfile.h"
#include "egdb/probe.h"
#include "strong/bitmovegen.h"
#include "strong/evaluation.h"

namespace strong {

namespace {

// Plies without a capture or a man's move after which the game is drawn.
constexpr int kQuietPliesToDraw = 80;
// The threads poll the clock, the stop flag and the node limit this often.
constexpr long long kPollInterval = 1024;

constexpr int kAspirationWindow = 20;
constexpr int kReverseFutilityMargin = 70;
constexpr int kReverseFutilityDepth = 3;
constexpr int kIidDepth = 6;
constexpr int kLateMovePruningDepth = 3;
constexpr int kProbCutDepth = 5;
constexpr int kProbCutMargin = 60;
constexpr int kProbCutReduction = 4;

// Ordering scores: the table's move, captures by what they take, killers, the counter move,
// then the history of quiet moves.
constexpr int kTableMoveScore = 1 << 30;
constexpr int kCaptureScore = 1000000;
constexpr int kKillerScore[2] = {900000, 800000};
constexpr int kCounterScore = 700000;

// Late moves are searched shallower by a reduction that grows with the depth and the number
// of the move.
struct ReductionTable {
    int8_t plies[64][64];
    ReductionTable() {
        for (int d = 0; d < 64; d++)
            for (int m = 0; m < 64; m++)
                plies[d][m] = d == 0 || m == 0
                                  ? 0
                                  : int8_t(0.5 + std::log(double(d)) * std::log(double(m)) / 2.2);
    }
};

const ReductionTable& Reductions() {
    static const ReductionTable table;
    return table;
}

int Reduction(int depth, int moveNumber) {
    return Reductions().plies[std::min(depth, 63)][std::min(moveNumber, 63)];
}

bool IsDecisive(int score) {
    return score > kDatabaseBandLow || score < -kDatabaseBandLow;
}

// Wins and losses, counted or from the databases, are kept relative to the node that stores
// them, so that a hit at another ply still gives the distance from the root it is read at.
int ScoreToTable(int score, int ply) {
    if (score > kDatabaseBandLow) return score + ply;
    if (score < -kDatabaseBandLow) return score - ply;
    return score;
}
int ScoreFromTable(int score, int ply) {
    if (score > kDatabaseBandLow) return score - ply;
    if (score < -kDatabaseBandLow) return score + ply;
    return score;
}

// A position the databases decide, for the side to move at ply: a win scores less the plies
// from the root and its moves to conversion, and more for each level come down since the root
// (EgdbBelowTop), so that the winner always converts. known is false outside them, and for a
// win or loss too short to be kept in the root's unit unless at the horizon (which takes it as
// at most that).
int DatabaseScore(const Position& p, int ply, int rootLevel, bool horizon, bool& known) {
    int board[BOARD_SIZE];
    known = false;
    p.ToBoard(board);
    const TEgdbResult probe = EgdbProbe(board, p.side);
    // Past a conversion the first position is scored at once, so that a conversion sooner
    // scores more.
    if (!probe.Known() ||
        (probe.value != EGDB_DRAW && probe.distance == 0 && !horizon && probe.level >= rootLevel))
        return 0;
    known = true;
    if (probe.value == EGDB_DRAW) return 0;
    const int score = 9400 - ply - EgdbBelowTop(probe, rootLevel);
    return probe.value == EGDB_WIN ? score : -score;
}

// Lazy SMP: each helper thread skips some depths so that the threads spread over the
// iterations instead of all searching the same one.
constexpr int kSkipSize[] = {1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
constexpr int kSkipPhase[] = {0, 1, 0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7};

// The position with the other side to move: what it could capture if it were its turn.
bool ThreatensCapture(const Position& p) {
    Position other = p;
    other.side = Opponent(p.side);
    return HasCapture(other);
}

}  // namespace

long long SharedSearch::TotalNodes() const {
    long long total = 0;
    for (int i = 0; i < workerCount; i++)
        total += workers[i]->nodes.load(std::memory_order_relaxed);
    return total;
}

void Worker::Clear() {
    history.Clear();
    for (Frame& f : stack) f = Frame{};
}

void Worker::CountNode() {
    nodes.store(nodes.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    if (id == 0 && --pollNodes <= 0) CheckLimits();
    if (shared.stop.load(std::memory_order_relaxed)) stopped = true;
}

void Worker::CheckLimits() {
    const Limits& limits = shared.limits;
    pollNodes = kPollInterval;
    if (limits.nodes > 0) {
        const long long total = shared.TotalNodes();
        if (total >= limits.nodes) shared.stop.store(true, std::memory_order_relaxed);
        // Near the limit, every node counts.
        pollNodes = std::min(kPollInterval, (limits.nodes - total) / shared.workerCount + 1);
    }
    if (shared.externalStop != nullptr && shared.externalStop->load(std::memory_order_relaxed))
        shared.stop.store(true, std::memory_order_relaxed);
    // Only a finished first iteration gives a move to play.
    if (shared.budget.Limited() && completedDepth > 0 &&
        shared.clock.ElapsedMs() >= shared.budget.hardMs)
        shared.stop.store(true, std::memory_order_relaxed);
}

bool Worker::IsDrawByRule(const Position& p, int ply) const {
    const int reversible = stack[ply].reversible;
    if (reversible >= kQuietPliesToDraw) return HasMoves(p);
    const int index = keyBase + ply;
    const int back = std::min(reversible, index);
    for (int i = 4; i <= back; i += 2)
        if (keys[index - i] == p.key) return true;
    return false;
}

void Worker::PushKey(int ply, const Position& child, const Position& parent, const Move& m) {
    keys[keyBase + ply + 1] = child.key;
    const bool manMoved = (parent.Men(parent.side) & Bit(m.from)) != 0;
    stack[ply + 1].reversible = m.IsCapture() || manMoved ? 0 : stack[ply].reversible + 1;
}

int Worker::StaticEval(const Position& p, int ply) {
    if (shared.egdbPieces > 0 && PopCount(p.Occupied()) <= shared.egdbPieces && !HasCapture(p)) {
        bool known;
        const int score = DatabaseScore(p, ply, rootLevel, true, known);
        if (known) return score;
    }
    uint64_t& slot = evalCache[p.key & ((1 << kEvalCacheBits) - 1)];
    if ((slot ^ p.key) >> 16 == 0) return int16_t(uint16_t(slot));
    // Kept below the databases' band, where only their scores stand.
    const int score =
        useNet ? std::clamp(nets.Evaluate(ply), -kDatabaseBandLow + 1, kDatabaseBandLow - 1)
               : Evaluate(p, *shared.weights);
    slot = (p.key & ~uint64_t(0xFFFF)) | uint16_t(int16_t(score));
    return score;
}

int Worker::ProbeDatabases(const Position& p, int ply, bool& known) {
    // A win or loss too short to be kept is played out below, down to the leaves.
    return DatabaseScore(p, ply, rootLevel, false, known);
}

void Worker::OrderMoves(const Position& p, const MoveList& list, int ttIndex, int ply, int* order,
                        int* scores) const {
    const Frame& frame = stack[ply];
    const bool hasPrevious = ply > 0 && stack[ply - 1].hasMove;
    const Move counter = hasPrevious ? history.Counter(p.side, stack[ply - 1].move) : Move{};
    for (int i = 0; i < list.size; i++) {
        const Move& m = list[i];
        int s;
        if (i == ttIndex)
            s = kTableMoveScore;
        else if (m.IsCapture())
            s = kCaptureScore + 10000 * PopCount(m.captured) +
                5000 * PopCount(m.captured & p.kings) + history.Score(p.side, m);
        else if (m == frame.killers[0])
            s = kKillerScore[0];
        else if (m == frame.killers[1])
            s = kKillerScore[1];
        else if (hasPrevious && m == counter)
            s = kCounterScore;
        else
            s = history.Score(p.side, m);
        order[i] = i;
        scores[i] = s;
    }
}

// Takes the best of the moves not yet tried to position i.
static inline void PickNext(int* order, int* scores, int i, int n) {
    int best = i;
    for (int j = i + 1; j < n; j++)
        if (scores[j] > scores[best]) best = j;
    std::swap(order[i], order[best]);
    std::swap(scores[i], scores[best]);
}

void Worker::RewardQuiet(const Position& p, int ply, const Move& m, int depth, const MoveList& list,
                         const int* tried, int triedCount) {
    const int bonus = std::min(depth * depth + 2 * depth, 1200);
    history.Update(p.side, m, bonus);
    for (int i = 0; i < triedCount; i++) {
        const Move& other = list[tried[i]];
        if (!(other == m)) history.Update(p.side, other, -bonus);
    }
    Frame& frame = stack[ply];
    if (!(frame.killers[0] == m)) {
        frame.killers[1] = frame.killers[0];
        frame.killers[0] = m;
    }
    if (ply > 0 && stack[ply - 1].hasMove) history.SetCounter(p.side, stack[ply - 1].move, m);
}

int Worker::AlphaBeta(const Position& p, int alpha, int beta, int depth, int ply, bool pvNode,
                      bool cutNode) {
    pvLength[ply] = 0;
    CountNode();
    if (stopped) return 0;
    if (ply > selDepth) selDepth = ply;

    if (IsDrawByRule(p, ply)) return 0;
    // No line from here can end sooner than a loss right now or a win on the next move.
    alpha = std::max(alpha, ply - kWinScore);
    beta = std::min(beta, kWinScore - ply - 1);
    if (alpha >= beta) return alpha;
    if (ply >= kMaxPly - 1) return StaticEval(p, ply);

    // Past the nominal depth only captures are played; a position with one is never a leaf.
    const bool capture = HasCapture(p);
    if (depth <= 0 && !capture) {
        if (!HasMoves(p)) return ply - kWinScore;
        // A capture threat at the nominal depth is answered by one more ply of every move.
        if (depth < 0 || !ThreatensCapture(p)) return StaticEval(p, ply);
    }

    TranspositionTable& table = *shared.table;
    TableHit hit;
    const bool found = table.Probe(p.key, hit);
    const int ttDepth = std::max(depth, 0);
    int ttIndex = found ? hit.moveIndex : kNoMoveIndex;
    if (found && !pvNode && hit.depth >= ttDepth) {
        const int score = ScoreFromTable(hit.score, ply);
        if (hit.bound == kBoundExact || (hit.bound == kBoundLower && score >= beta) ||
            (hit.bound == kBoundUpper && score <= alpha))
            return score;
    }

    if (shared.egdbPieces > 0 && !capture && PopCount(p.Occupied()) <= shared.egdbPieces) {
        bool known;
        const int score = ProbeDatabases(p, ply, known);
        if (known) {
            table.Store(p.key, ScoreToTable(score, ply), kNoEval, kMaxPly, kNoMoveIndex,
                        kBoundExact);
            return score;
        }
    }

    MoveList list;
    GenerateMoves(p, list);
    if (list.size == 0) return ply - kWinScore;
    if (ttIndex >= list.size) ttIndex = kNoMoveIndex;

    int eval = kNoEval;
    if (!capture) {
        // Without a capture threat a position far above beta is taken as it is. The static
        // score is only worked out where this can use it.
        const bool mayPrune = !pvNode && depth <= kReverseFutilityDepth && !IsDecisive(beta);
        if (found && hit.eval != kNoEval)
            eval = hit.eval;
        else if (mayPrune)
            eval = StaticEval(p, ply);
        if (mayPrune && eval - kReverseFutilityMargin * depth >= beta && !ThreatensCapture(p))
            return eval;
    }
    stack[ply].eval = eval;

    // A shallower search that clears beta by a margin is trusted to stand for the full one
    // (the margin covers the difference the depth makes); when it fails it still leaves a
    // move to try first.
    if (!pvNode && depth >= kProbCutDepth && !IsDecisive(beta)) {
        const int probBeta = beta + kProbCutMargin;
        const int score =
            AlphaBeta(p, probBeta - 1, probBeta, depth - kProbCutReduction, ply, false, cutNode);
        if (stopped) return 0;
        if (score >= probBeta) return score;
        TableHit inner;
        if (ttIndex == kNoMoveIndex && table.Probe(p.key, inner) && inner.moveIndex < list.size)
            ttIndex = inner.moveIndex;
    }
    // Without a move from the table a shallower search finds one.
    if (ttIndex == kNoMoveIndex && depth >= kIidDepth && (pvNode || cutNode) && list.size > 1) {
        AlphaBeta(p, alpha, beta, depth - 3, ply, pvNode, cutNode);
        if (stopped) return 0;
        TableHit inner;
        if (table.Probe(p.key, inner) && inner.moveIndex < list.size) ttIndex = inner.moveIndex;
    }

    int order[kMaxMoves];
    int scores[kMaxMoves];
    OrderMoves(p, list, ttIndex, ply, order, scores);
    stack[ply + 1].killers[0] = stack[ply + 1].killers[1] = Move{};

    // A forced move costs no depth.
    const int extension = list.size == 1 && ply < 2 * rootDepth ? 1 : 0;
    const int originalAlpha = alpha;
    int best = -kInfinite;
    int bestIndex = kNoMoveIndex;
    int tried[kMaxMoves];
    int triedCount = 0;
    for (int n = 0; n < list.size; n++) {
        PickNext(order, scores, n, list.size);
        const int index = order[n];
        const Move& m = list[index];
        // Near the leaves the late quiet moves are not searched at all.
        if (!pvNode && !capture && depth <= kLateMovePruningDepth && n >= 3 + depth * depth &&
            best > -kDatabaseBandLow && scores[n] < kCounterScore)
            break;
        const Position child = p.After(m);
        table.Prefetch(child.key);
        if (useNet) nets.Push(ply, child);
        PushKey(ply, child, p, m);
        stack[ply].move = m;
        stack[ply].hasMove = true;
        const int newDepth = depth - 1 + extension;
        int score;
        if (n == 0) {
            score =
                -AlphaBeta(child, -beta, -alpha, newDepth, ply + 1, pvNode, !pvNode && !cutNode);
        } else {
            // Late quiet moves are searched shallower first: with good ordering they rarely
            // beat the first ones.
            int r = 0;
            if (depth >= 2 && !capture) {
                r = Reduction(depth, n) + 1;
                if (pvNode) r--;
                if (cutNode) r++;
                if (scores[n] >= kCounterScore) r--;
                if (scores[n] > kHistoryMax / 2) r--;
                r = std::clamp(r, 0, newDepth - 1);
            }
            score = -AlphaBeta(child, -alpha - 1, -alpha, newDepth - r, ply + 1, false, true);
            if (score > alpha && r > 0)
                score = -AlphaBeta(child, -alpha - 1, -alpha, newDepth, ply + 1, false, !cutNode);
            if (pvNode && score > alpha && score < beta)
                score = -AlphaBeta(child, -beta, -alpha, newDepth, ply + 1, true, false);
        }
        if (stopped) return 0;
        if (!m.IsCapture()) tried[triedCount++] = index;
        if (score > best) {
            best = score;
            if (score > alpha) {
                bestIndex = index;
                alpha = score;
                if (pvNode) {
                    pv[ply][0] = m;
                    const int childLength = pvLength[ply + 1];
                    for (int i = 0; i < childLength; i++) pv[ply][i + 1] = pv[ply + 1][i];
                    pvLength[ply] = childLength + 1;
                }
                if (alpha >= beta) {
                    if (!m.IsCapture()) RewardQuiet(p, ply, m, depth, list, tried, triedCount - 1);
                    break;
                }
            }
        }
    }
    stack[ply].hasMove = false;

    const Bound bound = best >= beta                     ? kBoundLower
                        : pvNode && best > originalAlpha ? kBoundExact
                                                         : kBoundUpper;
    table.Store(p.key, ScoreToTable(best, ply), eval, ttDepth,
                bestIndex == kNoMoveIndex ? ttIndex : bestIndex, bound);
    return best;
}

int Worker::SearchRoot(int alpha, int beta, int depth) {
    pvLength[0] = 0;
    const Position& root = shared.root;
    const int originalAlpha = alpha;
    int best = -kInfinite;
    for (int n = 0; n < rootMoveCount; n++) {
        RootMove& rm = rootMoves[n];
        const Position child = root.After(rm.move);
        PushKey(0, child, root, rm.move);
        if (useNet) nets.Push(0, child);
        stack[0].move = rm.move;
        stack[0].hasMove = true;
        const int newDepth = depth - 1 + (rootMoveCount == 1 ? 1 : 0);
        int score;
        if (n == 0) {
            score = -AlphaBeta(child, -beta, -alpha, newDepth, 1, true, false);
        } else {
            int r = 0;
            if (depth >= 3 && !rm.move.IsCapture() && n >= 3)
                r = std::clamp(Reduction(depth, n) - 1, 0, newDepth - 1);
            score = -AlphaBeta(child, -alpha - 1, -alpha, newDepth - r, 1, false, true);
            if (score > alpha && r > 0)
                score = -AlphaBeta(child, -alpha - 1, -alpha, newDepth, 1, false, true);
            if (score > alpha && score < beta)
                score = -AlphaBeta(child, -beta, -alpha, newDepth, 1, true, false);
        }
        if (stopped) break;
        if (score > best) best = score;
        if (score > alpha || n == 0) {
            // A move that fails low keeps its order from the last pass.
            rm.score = score;
            rm.pv[0] = rm.move;
            rm.pvLength = 1 + pvLength[1];
            for (int i = 0; i < pvLength[1]; i++) rm.pv[i + 1] = pv[1][i];
            if (score > alpha) {
                alpha = score;
                // The best move first, the rest in their order.
                std::rotate(rootMoves, rootMoves + n, rootMoves + n + 1);
                if (n > 0) newBestInIteration = true;
                if (alpha >= beta) break;
                if (id == 0 && n > 0 && depth > 1) Report(depth, score);
            }
        } else {
            rm.score = -kInfinite;
        }
    }
    stack[0].hasMove = false;
    if (!stopped && rootMoveCount > 0) {
        const Bound bound = best >= beta           ? kBoundLower
                            : best > originalAlpha ? kBoundExact
                                                   : kBoundUpper;
        shared.table->Store(root.key, ScoreToTable(best, 0), kNoEval, depth, rootMoves[0].index,
                            bound);
    }
    return best;
}

void Worker::StartSearch() {
    stopped = false;
    const Network& network = Network::Default();
    useNet = network.Loaded() && nets.Ok();
    if (useNet) nets.SetRoot(network, shared.root);
    // The network or the weights may have changed in place since the last search.
    std::fill(evalCache, evalCache + (1 << kEvalCacheBits), ~uint64_t(0));
    rootLevel = 0;
    if (shared.egdbPieces > 0) {
        int board[BOARD_SIZE];
        shared.root.ToBoard(board);
        rootLevel = EgdbProbe(board, shared.root.side).level;
    }
    selDepth = 0;
    completedDepth = 0;
    // The first node looks at the limits.
    pollNodes = 1;
    nodes.store(0, std::memory_order_relaxed);
    history.Age();
    // The game's keys, then the root's.
    const int count = shared.historyCount;
    for (int i = 0; i < count; i++) keys[i] = shared.history[i];
    keyBase = count;
    keys[keyBase] = shared.root.key;
    stack[0].reversible = shared.historyReversible;
    stack[0].hasMove = false;
    for (Frame& f : stack) f.killers[0] = f.killers[1] = Move{};
    rootMoveCount = shared.rootMoves.size;
    for (int i = 0; i < rootMoveCount; i++) {
        RootMove& rm = rootMoves[i];
        rm.move = shared.rootMoves[i];
        rm.index = i;
        rm.score = rm.previousScore = -kInfinite;
        rm.pvLength = 1;
        rm.pv[0] = rm.move;
    }
    // The table's move first.
    TableHit hit;
    if (shared.table->Probe(shared.root.key, hit) && hit.moveIndex < rootMoveCount)
        std::rotate(rootMoves, rootMoves + hit.moveIndex, rootMoves + hit.moveIndex + 1);
}

void Worker::Report(int depth, int score) {
    if (shared.progress == nullptr) return;
    Progress progress;
    progress.depth = depth;
    progress.selDepth = selDepth;
    progress.score = score;
    progress.nodes = shared.TotalNodes();
    progress.timeMs = shared.clock.ElapsedMs();
    progress.pv = rootMoves[0].pv;
    progress.pvLength = rootMoves[0].pvLength;
    shared.progress(shared.context, progress);
}

void Worker::Run() {
    StartSearch();
    int score = 0;
    int stableIterations = 0;
    Move lastBest{};
    int lastScore = 0;
    for (int depth = 1; depth <= shared.maxDepth; depth++) {
        if (id > 0) {
            const int i = (id - 1) % 20;
            if (((depth + kSkipPhase[i]) / kSkipSize[i]) % 2 != 0) continue;
        }
        rootDepth = depth;
        for (int i = 0; i < rootMoveCount; i++) rootMoves[i].previousScore = rootMoves[i].score;
        newBestInIteration = false;
        int delta = kAspirationWindow;
        int alpha = -kInfinite, beta = kInfinite;
        if (depth >= 5 && !IsDecisive(score)) {
            alpha = std::max(score - delta, -kInfinite);
            beta = std::min(score + delta, kInfinite);
        }
        // Widen the window on the side that failed until the score falls inside.
        while (true) {
            const int s = SearchRoot(alpha, beta, depth);
            if (stopped) break;
            if (s <= alpha) {
                beta = (alpha + beta) / 2;
                alpha = std::max(s - delta, -kInfinite);
            } else if (s >= beta) {
                beta = std::min(s + delta, kInfinite);
            } else {
                score = s;
                break;
            }
            delta += delta;
            if (delta > 400) {
                alpha = -kInfinite;
                beta = kInfinite;
            }
        }
        if (stopped) {
            // A move that beat the old best in the unfinished iteration is played instead.
            if (id == 0 && completedDepth > 0 && newBestInIteration &&
                !(rootMoves[0].move == result.best)) {
                result.best = rootMoves[0].move;
                result.score = rootMoves[0].score;
                result.pvLength = rootMoves[0].pvLength;
                std::copy(rootMoves[0].pv, rootMoves[0].pv + rootMoves[0].pvLength, result.pv);
            }
            break;
        }
        completedDepth = depth;
        if (id != 0) continue;

        result.best = rootMoves[0].move;
        result.score = score;
        result.depth = depth;
        result.selDepth = selDepth;
        result.pvLength = rootMoves[0].pvLength;
        std::copy(rootMoves[0].pv, rootMoves[0].pv + rootMoves[0].pvLength, result.pv);
        Report(depth, score);

        // Between iterations, on a clock: a single move or a win or loss counted to its end
        // need no more; the soft bound stops sooner when the best move stays and later when the
        // score falls. A fixed time for the move is used whole.
        stableIterations = rootMoves[0].move == lastBest ? stableIterations + 1 : 0;
        lastBest = rootMoves[0].move;
        const int scoreDrop = depth > 1 ? lastScore - score : 0;
        lastScore = score;
        if (!shared.budget.Limited()) continue;
        if (rootMoveCount == 1) break;
        if (score > kWinThreshold || score < -kWinThreshold) {
            const int distance = kWinScore - (score > 0 ? score : -score);
            if (depth >= distance + 4) break;
        }
        if (shared.limits.moveTimeMs <= 0) {
            const double factor = SoftBoundFactor(stableIterations, scoreDrop);
            if (shared.clock.ElapsedMs() >= int(shared.budget.softMs * factor)) break;
        }
    }
}

}  // namespace strong
