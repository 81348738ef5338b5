/*
 * Rates the moves of a list and sorts them so that the search tries the promising ones first.
 * SortMoves adds to each incoming score the change in square weight, the killer bonus and either
 * the value of the captured pieces or a free-path bonus, then lets SortMoves0 reorder moves and
 * indexes together. SortMoves1 instead adjusts the scores by what the hash table holds for each
 * child position and leaves the order alone.
 */
#include "engine/evaluation.h"
#include "engine/hashtable.h"
#include "engine/killers.h"
#include "engine/searchconst.h"
#include "engine/searcher.h"

namespace {

// A man's step towards its crowning row that nothing can block: two rows out, one row out.
const int FAR_FREE_PATH = 23;
const int NEAR_FREE_PATH = 26;

// Bonus for a man's step towards a crowning row that nothing can block.
int FreePathBonus(int piece, int t, const int* b) {
    auto empty = [b](int s) { return b[s] == EMPTY; };
    if (piece == WMAN) {
        // t is the landing square, and white steps up by 4 or 5. From 33 the man goes on to 37 or
        // 38; both lead to 42, so that must be free along with 41 or 43. The edge square 32 has
        // the single exit 37.
        switch (t) {
            case 32:
                return empty(37) && empty(41) && empty(42) ? FAR_FREE_PATH : 0;
            case 33:
                return empty(37) && empty(38) && empty(42) && (empty(41) || empty(43))
                           ? FAR_FREE_PATH
                           : 0;
            case 34:
                return empty(38) && empty(39) && empty(43) && (empty(42) || empty(44))
                           ? FAR_FREE_PATH
                           : 0;
            case 35:
                return empty(39) && empty(40) && empty(44) ? FAR_FREE_PATH : 0;
            case 37:
                return empty(41) && empty(42) ? NEAR_FREE_PATH : 0;
            case 38:
                return empty(42) && empty(43) ? NEAR_FREE_PATH : 0;
            case 39:
                return empty(43) && empty(44) ? NEAR_FREE_PATH : 0;
            case 40:
                // 40 has 44 as its only exit, and a black king on 39 could step there first.
                return empty(44) && b[39] != BKING ? NEAR_FREE_PATH : 0;
            default:
                return 0;
        }
    }
    if (piece == BMAN) {
        // Mirror of white's table with square s turned into 54 - s: 32 becomes 22 and 40 becomes
        // 14.
        switch (t) {
            case 22:
                return empty(17) && empty(12) && empty(13) ? FAR_FREE_PATH : 0;
            case 21:
                return empty(12) && empty(16) && empty(17) && (empty(11) || empty(13))
                           ? FAR_FREE_PATH
                           : 0;
            case 20:
                return empty(11) && empty(15) && empty(16) && (empty(10) || empty(12))
                           ? FAR_FREE_PATH
                           : 0;
            case 19:
                return empty(10) && empty(14) && empty(15) ? FAR_FREE_PATH : 0;
            case 17:
                return empty(12) && empty(13) ? NEAR_FREE_PATH : 0;
            case 16:
                return empty(11) && empty(12) ? NEAR_FREE_PATH : 0;
            case 15:
                return empty(10) && empty(11) ? NEAR_FREE_PATH : 0;
            case 14:
                return empty(10) && b[15] != WKING ? NEAR_FREE_PATH : 0;
            default:
                return 0;
        }
    }
    return 0;
}

}  // namespace

void TSearcher::SortMoves(TMoveList& list, int* scores, int* index, int ply, int* board) {
    const int n = list.NumMoves;
    for (int i = 0; i < n; i++) {
        int* move = list.Moves[i];
        const int f = move[0];
        const int p = board[f];
        int score = scores[i] - PositionalWeigth.weight[p][f];
        score += Killers->KillerIncrement(move, ply);
        int t;
        if (list.IsCapture) {
            score -= pieceValue[p];
            int k = 1;
            // Runs to the terminating 0 over captured and landing squares alike and leaves k one
            // past the last landing, so move[k - 1] is the destination.
            for (; move[k] != 0; k++) score += pieceValue[board[move[k]]];
            t = move[k - 1];
        } else {
            t = move[1];
            score += FreePathBonus(p, t, board);
        }
        scores[i] = score + PositionalWeigth.weight[p][t];
    }
    SortMoves0(list, scores, index);
}

bool TSearcher::SortMoves1(TMoveList& list, int* scores, int*, int* board, int key1, int key2) {
    for (int i = 0; i < list.NumMoves; i++) {
        int k1 = key1;
        int k2 = key2;
        // k1 and k2 restart from the parent's keys for each move, because UpdateKey turns them
        // into the child's.
        HashTable->UpdateKey(board, list.Moves[i], k1, k2);
        THashEntry entry;
        entry.lock = k2;
        if (HashTable->Seek(entry, k1))
            scores[i] += entry.score + CHILD_FOUND_BONUS;
        else
            scores[i] -= CHILD_MISSING_PENALTY;
    }
    return false;
}

// Selection sort, highest score first. Scores 5, 9, 7 put the moves in the order 9, 7, 5 but leave
// the array as 5, 5, 5, so afterwards it no longer tells a move's score.
void TSearcher::SortMoves0(TMoveList& list, int* scores, int* index) {
    const int n = list.NumMoves;
    for (int i = 0; i < n - 1; i++) {
        int m = i;
        for (int j = i + 1; j < n; j++)
            if (scores[j] > scores[m]) m = j;
        if (m == i) continue;
        int* move = list.Moves[i];
        list.Moves[i] = list.Moves[m];
        list.Moves[m] = move;
        const int g = index[i];
        index[i] = index[m];
        index[m] = g;
        // The placed score stays behind: only the one moved down is carried along.
        scores[m] = scores[i];
    }
}
