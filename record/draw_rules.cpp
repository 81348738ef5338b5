// The draws by repetition and by the forty-move count.
#include "record/draw_rules.h"

#include <cstring>

#include "core/move.h"

// Keeps the run of positions that can still recur and judges draws from it. Start seeds the run
// with one position. Play appends the next, emptying the run first after a man move or a capture,
// and Draw compares the last entry with the whole run.
bool SamePosition(const TPosition& a, const TPosition& b) {
    return a.Turn == b.Turn && std::memcmp(a.Board, b.Board, sizeof a.Board) == 0;
}

std::string EndingText(TGameEnd ending, TPlayer side) {
    switch (ending) {
        case TGameEnd::NoMove:
            return std::string(side == BLACK ? "Black" : "White") + " has no move";
        case TGameEnd::Repetition:
            return "the same position for the third time";
        case TGameEnd::FortyMoves:
            return "forty moves each without a man move or a capture";
        case TGameEnd::None:
            break;
    }
    return "";
}

bool IsIrreversibleMove(const int* board, const int* move) {
    // A step lists its origin and destination only; a capture lists more.
    const int piece = board[move[0]];
    return MoveLength(move) > 2 || piece == WMAN || piece == BMAN;
}

void TDrawRules::Start(const TPosition& start) {
    sinceIrreversible_.assign(1, start);
    quietPlies_ = 0;
}

void TDrawRules::Play(const int* move) {
    TPosition next = Position();
    // Judged before the move is played, while the piece still stands on its origin square.
    const bool irreversible = IsIrreversibleMove(next.Board, move);
    next.Play(move);
    if (irreversible) {
        // The new position is a copy, so it outlives this; pushing it below keeps the list
        // non-empty, as Position() needs.
        sinceIrreversible_.clear();
        quietPlies_ = 0;
    } else {
        quietPlies_++;
    }
    sinceIrreversible_.push_back(next);
}

TGameEnd TDrawRules::Draw() const {
    const TPosition& now = Position();
    int seen = 0;
    // The current position matches itself, so two earlier matches make 3.
    for (const TPosition& p : sinceIrreversible_) seen += SamePosition(p, now);
    if (seen >= 3) return TGameEnd::Repetition;
    if (quietPlies_ >= QUIET_PLIES_TO_DRAW) return TGameEnd::FortyMoves;
    return TGameEnd::None;
}
