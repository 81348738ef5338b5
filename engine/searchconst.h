#pragma once

// The search's numbers. Depths are in tenths of a ply; scores are negamax from the side to move.

// One ply of depth.
inline constexpr int ONE_PLY = 10;
// The iterations' nominal depths stay below this: 9, 11, … 47 plies.
inline constexpr int MAX_ITERATION_DEPTH = 48;

// The search window, and the score of a side without a move at the root; at ply p that side
// scores p - 10001, so a shorter loss is worse.
inline constexpr int INFINITE_SCORE = 10000;
inline constexpr int LOSS_AT_ROOT = -10001;
// Beyond this in either direction a score is a win or a loss.
inline constexpr int WIN_THRESHOLD = 9500;

inline constexpr int LossAt(int ply) {
    return ply + LOSS_AT_ROOT;
}
inline constexpr bool IsWinOrLoss(int score) {
    return score > WIN_THRESHOLD || score < -WIN_THRESHOLD;
}

// Win and loss scores are stored relative to the storing node, so that a hit at another ply
// still counts the distance from the root it is read at.
inline constexpr int ScoreToStore(int score, int ply) {
    if (score > WIN_THRESHOLD) return score + ply;
    if (score < -WIN_THRESHOLD) return score - ply;
    return score;
}
inline constexpr int ScoreFromStore(int score, int ply) {
    if (score > WIN_THRESHOLD) return score - ply;
    if (score < -WIN_THRESHOLD) return score + ply;
    return score;
}

// Table cut-offs and the futility reduction start at this ply; above it child scores from the
// table order the moves. The first plies are thus always searched.
inline constexpr int TABLE_CUTOFF_PLY = 6;
// A node whose static score is this far below alpha is searched one ply shallower.
inline constexpr int FUTILITY_MARGIN = 80;
// A hash node whose children have at most this depth left searches them without the table.
inline constexpr int PLAIN_SEARCH_DEPTH = 2 * ONE_PLY;
// The first root move, once the root is in the table and past the first iteration.
inline constexpr int ROOT_FIRST_MOVE_EXTENSION = 4;
// The first move of a table node has this extension only with more moves than this.
inline constexpr int SINGULAR_MIN_MOVES = 6;
// A table win or loss answers the root only from a search this much deeper.
inline constexpr int ROOT_EXIT_MARGIN = 2 * ONE_PLY;

// Ordering scores: the table's move first, then the killer, then the heuristics.
inline constexpr int HASH_MOVE_BONUS = 5000;
inline constexpr int KILLER_BONUS = 2000;
// A child found in the table adds its score and this; a missing child loses the penalty.
inline constexpr int CHILD_FOUND_BONUS = 10;
inline constexpr int CHILD_MISSING_PENALTY = 1000;
// At the root the table's move gets the depth plus ROOT_HASH_MOVE_BONUS, which fades by
// ROOT_BONUS_FADE per iteration; a move above ROOT_SCORE_KEEP keeps its bonus over its score.
inline constexpr int ROOT_HASH_MOVE_BONUS = 15000;
inline constexpr int ROOT_BONUS_FADE = 2000;
inline constexpr int ROOT_SCORE_KEEP = 12000;
