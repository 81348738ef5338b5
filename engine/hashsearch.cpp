#include <atomic>
#include <cassert>
#include <climits>
#include <cstdint>

#include "core/position.h"
#include "engine/endgame.h"
#include "engine/hashtable.h"
#include "engine/killers.h"
#include "engine/searchconst.h"
#include "engine/searcher.h"
#include "engine/threads.h"

namespace {

inline void Store(TBound bound, int score, int bestMoveIndex, int depth, int key1, int key2) {
    assert(score >= SHRT_MIN && score <= SHRT_MAX);
    assert(bestMoveIndex >= 0 && bestMoveIndex < MOVES_PER_LIST);
    THashEntry entry;
    entry.bound = bound;
    entry.lock = key2;
    entry.score = short(score);
    entry.bestMoveIndex = (signed char)bestMoveIndex;
    entry.depth = short(depth);
    entry.fresh = 1;
    HashTable->Add(entry, key1);
}

// The summary kept move by move matches one built from the board.
[[maybe_unused]] bool SameMaterial(const TMaterial& kept, int* board) {
    TMaterial built;
    built.SetBoard(board);
    return kept.posSum == built.posSum && kept.whiteAdvance == built.whiteAdvance &&
           kept.blackAdvance == built.blackAdvance && kept.whiteKings == built.whiteKings &&
           kept.blackKings == built.blackKings && kept.whiteMen == built.whiteMen &&
           kept.blackMen == built.blackMen;
}

// Positions some searcher of a shared-table search is inside of, by their keys; a collision
// only puts a move later.
const int BUSY_SLOTS = 1 << 14;
std::atomic<std::uint64_t> BusyNodes[BUSY_SLOTS];

std::uint64_t BusyWord(int key1, int key2) {
    return (std::uint64_t(unsigned(key1)) << 32 | unsigned(key2)) | 1;
}

bool Busy(int key1, int key2) {
    return BusyNodes[unsigned(key1) % BUSY_SLOTS].load(std::memory_order_relaxed) ==
           BusyWord(key1, key2);
}

std::atomic<std::uint64_t>* MarkBusy(int key1, int key2) {
    std::atomic<std::uint64_t>* slot = &BusyNodes[unsigned(key1) % BUSY_SLOTS];
    slot->store(BusyWord(key1, key2), std::memory_order_relaxed);
    return slot;
}

void Unmark(std::atomic<std::uint64_t>* slot, int key1, int key2) {
    std::uint64_t mine = BusyWord(key1, key2);
    slot->compare_exchange_strong(mine, 0, std::memory_order_relaxed);
}

}  // namespace

void TSearcher::GetComputerMoveHash(int* board, TPlayer player, int* moveOut) {
    *firstIteration = true;
    TMoveList& root = moveLists[0];
    Generator->MakeMoveList(board, player, &root);
    if (root.NumMoves == 1) {
        PrintMoveInfo(TMoveInfo{0, root.Moves[0], false, 0.0f}, true);
        CopyMoveWithin(moveOut, root.Moves[0], MOVE_BUFFER_LENGTH);
        resultScore = 0;
        return;
    }

    Host.StopRequest->store(false);
    Host.MoveReady->store(false);
    maxPly = 0;
    evals = 0;
    nodes = 0;
    startTime = Clock();

    // Two plies without the table, so that a move is ready at once.
    int copy[BOARD_SIZE];
    CopyBoard(copy, board);
    iterDepth = 2;
    TMoveInfo info = AlphaBeta0(copy, 2 * ONE_PLY, player);
    PrintMoveInfo(info, false);
    CopyMoveWithin(moveOut, info.move, MOVE_BUFFER_LENGTH);
    resultScore = info.score;
    Host.MoveReady->store(true);

    iterDepth = 9;
    HashTable->ReduceDepth();
    Killers->ClearKillers();
    maxPly = 0;
    evals = 0;
    nodes = 0;
    startTime = Clock();
    for (int i = 0; i < MOVES_PER_LIST; i++) rootScore[i] = 0;
    completedDepth = 0;
    if (Pool != nullptr) Pool->Start(*this, board, player);

    for (;;) {
        // Whichever limit comes first: the time, the depth asked for, the deepest iteration.
        if (StopRequested()) break;
        if (maxIterDepth > 0 && iterDepth > maxIterDepth) break;
        if (static_cast<double>(Clock() - startTime) * 0.001 >= timeLimit) break;
        if (iterDepth >= MAX_ITERATION_DEPTH) break;
        *firstIteration = maxPly < 7;

        CopyBoard(copy, board);
        info = AlphaBetaHash0(copy, iterDepth * ONE_PLY, player, INFINITE_SCORE, -INFINITE_SCORE);
        if (StopRequested()) break;
        WriteReport(info, true);
        CopyMoveWithin(moveOut, info.move, MOVE_BUFFER_LENGTH);
        resultScore = info.score;
        completedDepth = iterDepth;
        KeepCompleted(info);
        iterDepth += 2;
    }
    if (Pool != nullptr) Pool->Finish(*this, moveOut);
}

void TSearcher::KeepCompleted(const TMoveInfo& info) {
    CopyMoveWithin(completedMove, info.move, MOVE_BUFFER_LENGTH);
    completedInfo = info;
    completedInfo.move = completedMove;
}

void TSearcher::HelperIterations(int* board, TPlayer player, int firstDepth) {
    maxPly = 0;
    evals = 0;
    nodes = 0;
    startTime = Clock();
    completedDepth = 0;
    Killers->ClearKillers();
    for (int i = 0; i < MOVES_PER_LIST; i++) rootScore[i] = 0;
    int copy[BOARD_SIZE];
    for (iterDepth = firstDepth; iterDepth < MAX_ITERATION_DEPTH; iterDepth += 2) {
        if (StopRequested() || (maxIterDepth > 0 && iterDepth > maxIterDepth)) return;
        *firstIteration = maxPly < 7;
        CopyBoard(copy, board);
        const TMoveInfo info =
            AlphaBetaHash0(copy, iterDepth * ONE_PLY, player, INFINITE_SCORE, -INFINITE_SCORE);
        if (StopRequested()) return;
        completedDepth = iterDepth;
        KeepCompleted(info);
        // The last depth asked for is done: the search as a whole is.
        if (maxIterDepth > 0 && iterDepth >= maxIterDepth) {
            StopAll->store(true, std::memory_order_release);
            return;
        }
    }
}

TMoveInfo TSearcher::AlphaBetaHash0(int* board, int depth, TPlayer player, int upper, int lower) {
    if (EgdbPieces() > 0) EndgameRoot(board, player);
    TMoveList& list = moveLists[0];
    Generator->MakeMoveList(board, player, &list);
    const int n = list.NumMoves;
    nodes++;

    // Probe.
    int key1, key2;
    HashTable->GenerateKey(board, player, key1, key2);
    THashEntry entry;
    entry.lock = key2;
    const bool found = HashTable->Seek(entry, key1);
    const int h = found ? entry.bestMoveIndex : -1;
    const bool hashMove = found && h >= 0 && h < n;

    // A win or loss already known from a search deep enough answers at once.
    if (hashMove && entry.bound == BOUND_EXACT &&
        entry.depth >= depth + ROOT_EXIT_MARGIN - depth % ONE_PLY && IsWinOrLoss(entry.score))
        return TMoveInfo{entry.score, list.Moves[h], false, SecondsSinceStart()};

    // Ordering: the previous iterations' scores, the table's move on top.
    int* index = moveIndex[0];
    int* scores = moveScore[0];
    for (int i = 0; i < n; i++) {
        index[i] = i;
        scores[i] = 0;
        if (rootScore[i] >= ROOT_HASH_MOVE_BONUS) rootScore[i] -= ROOT_BONUS_FADE;
    }
    if (hashMove) scores[h] = rootScore[h] = depth + ROOT_HASH_MOVE_BONUS;
    if (n > 1) {
        if (*firstIteration)
            SortMoves(list, scores, index, 0, board);
        else
            SortMoves0(list, rootScore, index);
    }

    int bestIndex = 0;
    bool improved = false;
    int alpha = lower;
    const int beta = upper;
    if (found)
        PrintIntermetdiateInfo(TMoveInfo{entry.score, list.Moves[0], false, SecondsSinceStart()}, 1,
                               1, list.Moves[0], n);

    const TMaterial material = RootMaterial(board);

    const TPlayer other = Other(player);
    int* saved = undoBuffers[0];
    for (int i = 0; i < n; i++) {
        int* m = list.Moves[i];
        int k1 = key1;
        int k2 = key2;
        HashTable->UpdateKey(board, m, k1, k2);
        TMaterial child = material;
        MakeMoveAndMaterialEvaluation(board, m, saved, child);
        // Principal variation: the first move with the full window, the others with a null
        // window first and a re-search when they land inside it.
        int v = 0;
        if (i > 0)
            v = -AlphaBetaHash(board, depth - ONE_PLY, other, -alpha - 1, -alpha, 1, k1, k2, child);
        if (i == 0 || (alpha < v && v < beta)) {
            const int a = i == 0 ? alpha : v;
            const int x =
                (i == 0 && n > 2 && found && !*firstIteration) ? ROOT_FIRST_MOVE_EXTENSION : 0;
            v = -AlphaBetaHash(board, depth - ONE_PLY + x, other, -beta, -a, 1, k1, k2, child);
        }
        const int g = index[i];
        if (rootScore[g] <= ROOT_SCORE_KEEP) rootScore[g] = v;
        UndoMove(board, m, saved);
        if (StopRequested())
            return TMoveInfo{alpha, list.Moves[bestIndex], true, SecondsSinceStart()};

        // Store.
        if (v >= beta) {
            Store(BOUND_LOWER, v, g, depth, key1, key2);
            Killers->UpdateKiller(m, 0, v);
            return TMoveInfo{v, m, false, SecondsSinceStart()};
        }
        if (v > alpha) {
            alpha = v;
            bestIndex = i;
            improved = true;
        }
        if (i + 1 < n && (i > 0 || found))
            PrintIntermetdiateInfo(
                TMoveInfo{alpha, list.Moves[bestIndex], false, SecondsSinceStart()}, bestIndex + 1,
                i + 2, list.Moves[i + 1], n);
    }

    // Store.
    Store(improved ? BOUND_EXACT : BOUND_UPPER, alpha, index[bestIndex], depth, key1, key2);
    Killers->UpdateKiller(list.Moves[bestIndex], 0, alpha);
    return TMoveInfo{alpha, list.Moves[bestIndex], false, SecondsSinceStart()};
}

int TSearcher::AlphaBetaHash(int* board, int depth, TPlayer player, int alpha, int beta, int ply,
                             int key1, int key2, TMaterial material) {
    assert(ply >= 0 && ply < MAX_PLY - 1);
    assert(SameMaterial(material, board));
    nodes++;
    if (ply > maxPly) maxPly = ply;

    // Probe: from TABLE_CUTOFF_PLY on, a result deep enough ends the node.
    THashEntry entry;
    entry.lock = key2;
    const bool found = HashTable->Seek(entry, key1);
    if (found && entry.depth >= depth - depth % ONE_PLY && ply >= TABLE_CUTOFF_PLY) {
        const int score = ScoreFromStore(entry.score, ply);
        if (entry.bound == BOUND_EXACT) return score;
        if (entry.bound == BOUND_LOWER && score >= beta) return score;
        if (entry.bound == BOUND_UPPER && score <= alpha) return score;
    }

    int known;
    if (EgdbPieces() > 0 && EndgameScore(board, player, material, ply, depth < ONE_PLY, known))
        return known;

    TMoveList& list = moveLists[ply];
    Generator->MakeMoveList(board, player, &list);
    const int n = list.NumMoves;
    if (n == 0) return LossAt(ply);

    // Reduction: a node far below alpha is searched a ply shallower, each move that still
    // reaches alpha again at full depth.
    bool reduced = false;
    if (ply >= TABLE_CUTOFF_PLY && StaticEval(material, player, board) <= alpha - FUTILITY_MARGIN) {
        depth -= ONE_PLY;
        reduced = true;
    }
    if (n == 1) depth += AUTOMATIC_SEARCH_DEEPENING;

    // Ordering.
    int* index = moveIndex[ply];
    int* scores = moveScore[ply];
    for (int i = 0; i < n; i++) {
        index[i] = i;
        scores[i] = 0;
    }
    const int h = found ? entry.bestMoveIndex : -1;
    if (found && h >= 0 && h < n) scores[h] = HASH_MOVE_BONUS;
    if (n > 1) {
        if (ply < TABLE_CUTOFF_PLY && found) {
            if (!SortMoves1(list, scores, index, board, key1, key2))
                SortMoves(list, scores, index, ply, board);
        } else {
            SortMoves(list, scores, index, ply, board);
        }
    }

    const TPlayer other = Other(player);
    int* saved = undoBuffers[ply];
    int bestIndex = 0;
    bool improved = false;
    bool researching = false;
    // With searchers on other threads (StopAll set), a move whose position another searcher is
    // busy with goes to the end of the list, so that the searchers part instead of racing down
    // the same line; the first move is always searched at once.
    const bool shared = StopAll != nullptr;
    int order[2 * MOVES_PER_LIST];
    int count = n;
    for (int k = 0; k < n; k++) order[k] = k;
    for (int k = 0; k < count; k++) {
        const int i = order[k];
        int* m = list.Moves[i];
        const int x = (i == 0 && found && n > SINGULAR_MIN_MOVES) ? SINGULAR_EXTENSION : 0;
        int v;
        TMaterial child = material;
        // Near the horizon, and at the last ply the storage has room for, the children are
        // searched without the table.
        if (depth - ONE_PLY <= PLAIN_SEARCH_DEPTH || ply >= MAX_PLY - 2) {
            MakeMoveAndMaterialEvaluation(board, m, saved, child);
            v = -AlphaBeta(board, depth - ONE_PLY + x, other, -beta, -alpha, ply + 1, child);
        } else {
            int k1 = key1;
            int k2 = key2;
            HashTable->UpdateKey(board, m, k1, k2);
            if (shared && k > 0 && k < n && !researching && Busy(k1, k2)) {
                order[count++] = i;
                continue;
            }
            MakeMoveAndMaterialEvaluation(board, m, saved, child);
            std::atomic<std::uint64_t>* mark = shared ? MarkBusy(k1, k2) : nullptr;
            // Principal variation: a null window on all but the first move.
            v = 0;
            if (i > 0)
                v = -AlphaBetaHash(board, depth - ONE_PLY, other, -alpha - 1, -alpha, ply + 1, k1,
                                   k2, child);
            if (i == 0 || (alpha < v && v < beta)) {
                const int a = i == 0 ? alpha : v;
                v = -AlphaBetaHash(board, depth - ONE_PLY + x, other, -beta, -a, ply + 1, k1, k2,
                                   child);
            }
            if (mark != nullptr) Unmark(mark, k1, k2);
        }
        UndoMove(board, m, saved);
        if (StopRequested()) return 0;

        // Re-search: a reduced node that reaches alpha searches the move again at full depth.
        if (!researching && reduced && v >= alpha) {
            depth += ONE_PLY;
            researching = true;
            k--;
            continue;
        }
        if (researching) {
            depth -= ONE_PLY;
            researching = false;
        }

        // Store: a reduced node keeps the depth it was searched to.
        const int stored = depth - (reduced ? ONE_PLY : 0);
        if (v >= beta) {
            Store(BOUND_LOWER, ScoreToStore(v, ply), index[i], stored, key1, key2);
            Killers->UpdateKiller(m, ply, v);
            return v;
        }
        if (v > alpha) {
            alpha = v;
            bestIndex = i;
            improved = true;
        }
    }
    Store(improved ? BOUND_EXACT : BOUND_UPPER, ScoreToStore(alpha, ply), index[bestIndex],
          depth - (reduced ? ONE_PLY : 0), key1, key2);
    return alpha;
}
