#include "hashtable.h"
#include "killers.h"
#include "searcher.h"

namespace {

// Mate scores are kept relative to the node that stores them.
inline short ScoreToStore(int score, int ply) {
    if (score > 9500) return short(score + ply);
    if (score < -9500) return short(score - ply);
    return short(score);
}

inline int ScoreFromStore(int score, int ply) {
    if (score > 9500) return score - ply;
    if (score < -9500) return score + ply;
    return score;
}

inline void Store(int bound, int score, int bestMoveIndex, int depth, int key1, int key2) {
    THashEntry entry;
    entry.bound = (unsigned char)bound;
    entry.lock = key2;
    entry.score = short(score);
    entry.bestMoveIndex = (signed char)bestMoveIndex;
    entry.depth = short(depth);
    entry.fresh = 1;
    HashTable->Add(entry, key1);
}

void CopyMoveOut(int* to, const int* from) {
    int i = 0;
    for (; from[i] != 0 && i < MOVE_BUFFER_LENGTH - 1; i++) to[i] = from[i];
    to[i] = 0;
}

}  // namespace

void TSearcher::GetComputerMoveHash(int* board, TPlayer player, int* moveOut) {
    FirstIteration = true;
    TMoveList& root = moveLists[0];
    TMoveGenerator.MakeMoveList(board, player, &root);
    if (root.NumMoves == 1) {
        PrintMoveInfo(TMoveInfo{0, root.Moves[0], false, 0.0f}, true);
        CopyMoveOut(moveOut, root.Moves[0]);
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
    for (int i = 0; i < BOARD_SIZE; i++) copy[i] = board[i];
    iterDepth = 2;
    TMoveInfo info = AlphaBeta0(copy, 20, player);
    PrintMoveInfo(info, false);
    CopyMoveOut(moveOut, info.move);
    Host.MoveReady->store(true);

    iterDepth = 9;
    HashTable->ReduceDepth();
    TKillers.ClearKillers();
    maxPly = 0;
    evals = 0;
    nodes = 0;
    startTime = Clock();
    AUTOMATIC_SEARCH_DEEPENING = 1;
    SINGULAR_EXTENSION = 2;
    for (int i = 0; i < MOVES_PER_LIST; i++) rootScore[i] = 0;

    for (;;) {
        if (StopRequested()) return;
        if (maxIterDepth > 0) {
            if (iterDepth > maxIterDepth) return;
        } else if ((Clock() - startTime) * 0.001 >= timeLimit) {
            return;
        }
        if (iterDepth >= 48) return;
        FirstIteration = maxPly < 7;
        AUTOMATIC_SEARCH_DEEPENING = 1;
        SINGULAR_EXTENSION = 2;

        for (int i = 0; i < BOARD_SIZE; i++) copy[i] = board[i];
        info = AlphaBetaHash0(copy, iterDepth * 10, player, 10000, -10000);
        if (StopRequested()) return;
        WriteReport(info, true);
        CopyMoveOut(moveOut, info.move);
        iterDepth += 2;
    }
}

TMoveInfo TSearcher::AlphaBetaHash0(int* board, int depth, TPlayer player, int upper, int lower) {
    TMoveList& list = moveLists[0];
    TMoveGenerator.MakeMoveList(board, player, &list);
    const int n = list.NumMoves;
    nodes++;

    int key1, key2;
    HashTable->GenerateKey(board, player, key1, key2);
    THashEntry entry;
    entry.lock = key2;
    const bool found = HashTable->Seek(entry, key1);
    const int h = found ? entry.bestMoveIndex : -1;
    const bool hashMove = found && h >= 0 && h < n;

    // A win or loss already known from a search deep enough answers at once.
    if (hashMove && entry.bound == 0 && entry.depth >= depth + 20 - depth % 10 &&
        (entry.score > 9500 || entry.score < -9500))
        return TMoveInfo{entry.score, list.Moves[h], false, SecondsSinceStart()};

    int* index = moveIndex[0];
    int* scores = moveScore[0];
    for (int i = 0; i < n; i++) {
        index[i] = i;
        scores[i] = 0;
        if (rootScore[i] >= 15000) rootScore[i] -= 2000;
    }
    if (hashMove) scores[h] = rootScore[h] = depth + 15000;
    if (n > 1) {
        if (FirstIteration)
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
        int v = 0;
        if (i > 0)
            v = -AlphaBetaHash(board, depth - 10, other, -alpha - 1, -alpha, 1, k1, k2, child);
        if (i == 0 || (alpha < v && v < beta)) {
            const int a = i == 0 ? alpha : v;
            const int x = (i == 0 && n > 2 && found && !FirstIteration) ? 4 : 0;
            v = -AlphaBetaHash(board, depth - 10 + x, other, -beta, -a, 1, k1, k2, child);
        }
        const int g = index[i];
        if (rootScore[g] <= 12000) rootScore[g] = v;
        UndoMove(board, m, saved);
        if (StopRequested())
            return TMoveInfo{alpha, list.Moves[bestIndex], true, SecondsSinceStart()};

        if (v >= beta) {
            Store(1, v, g, depth, key1, key2);
            TKillers.UpdateKiller(m, 0, v);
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

    Store(improved ? 0 : 2, alpha, index[bestIndex], depth, key1, key2);
    TKillers.UpdateKiller(list.Moves[bestIndex], 0, alpha);
    return TMoveInfo{alpha, list.Moves[bestIndex], false, SecondsSinceStart()};
}

int TSearcher::AlphaBetaHash(int* board, int depth, TPlayer player, int alpha, int beta, int ply,
                             int key1, int key2, TMaterial material) {
    nodes++;
    if (ply > maxPly) maxPly = ply;

    THashEntry entry;
    entry.lock = key2;
    const bool found = HashTable->Seek(entry, key1);
    if (found && entry.depth >= depth - depth % 10 && ply >= 6) {
        const int score = ScoreFromStore(entry.score, ply);
        if (entry.bound == 0) return score;
        if (entry.bound == 1 && score >= beta) return score;
        if (entry.bound == 2 && score <= alpha) return score;
    }

    TMoveList& list = moveLists[ply];
    TMoveGenerator.MakeMoveList(board, player, &list);
    const int n = list.NumMoves;
    if (n == 0) return ply - 10001;

    bool reduced = false;
    if (ply >= 6 && StaticEval(material, player, board) <= alpha - 80) {
        depth -= 10;
        reduced = true;
    }
    if (n == 1) depth += AUTOMATIC_SEARCH_DEEPENING;

    int* index = moveIndex[ply];
    int* scores = moveScore[ply];
    for (int i = 0; i < n; i++) {
        index[i] = i;
        scores[i] = 0;
    }
    const int h = found ? entry.bestMoveIndex : -1;
    if (found && h >= 0 && h < n) scores[h] = 5000;
    if (n > 1) {
        if (ply < 6 && found) {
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
    for (int i = 0; i < n; i++) {
        int* m = list.Moves[i];
        const int x = (i == 0 && found && n > 6) ? SINGULAR_EXTENSION : 0;
        int v;
        TMaterial child = material;
        // Near the horizon, and at the last ply the storage has room for, the children are
        // searched without the table.
        if (depth - 10 <= 20 || ply >= MAX_PLY - 2) {
            MakeMoveAndMaterialEvaluation(board, m, saved, child);
            v = -AlphaBeta(board, depth - 10 + x, other, -beta, -alpha, ply + 1, child);
        } else {
            int k1 = key1;
            int k2 = key2;
            HashTable->UpdateKey(board, m, k1, k2);
            MakeMoveAndMaterialEvaluation(board, m, saved, child);
            v = 0;
            if (i > 0)
                v = -AlphaBetaHash(board, depth - 10, other, -alpha - 1, -alpha, ply + 1, k1, k2,
                                   child);
            if (i == 0 || (alpha < v && v < beta)) {
                const int a = i == 0 ? alpha : v;
                v = -AlphaBetaHash(board, depth - 10 + x, other, -beta, -a, ply + 1, k1, k2, child);
            }
        }
        UndoMove(board, m, saved);
        if (StopRequested()) return 0;

        // A reduced node that reaches alpha searches the move again at full depth.
        if (!researching && reduced && v >= alpha) {
            depth += 10;
            researching = true;
            i--;
            continue;
        }
        if (researching) {
            depth -= 10;
            researching = false;
        }

        const int stored = depth - (reduced ? 10 : 0);
        if (v >= beta) {
            Store(1, ScoreToStore(v, ply), index[i], stored, key1, key2);
            TKillers.UpdateKiller(m, ply, v);
            return v;
        }
        if (v > alpha) {
            alpha = v;
            bestIndex = i;
            improved = true;
        }
    }
    Store(improved ? 0 : 2, ScoreToStore(alpha, ply), index[bestIndex], depth - (reduced ? 10 : 0),
          key1, key2);
    return alpha;
}
