#include "tools/match/referee.h"

#include <cstring>

bool SamePosition(const TPosition& a, const TPosition& b) {
    return a.Turn == b.Turn && std::memcmp(a.Board, b.Board, sizeof a.Board) == 0;
}

namespace {

TReferee::TMove CopyMove(const int* move) {
    TReferee::TMove copy;
    for (const int* p = move; *p != 0; p++) copy.push_back(*p);
    copy.push_back(0);
    return copy;
}

}  // namespace

std::mutex& RulesLock() {
    static std::mutex lock;
    return lock;
}

void TReferee::Start(const TPosition& start) {
    initial = position = start;
    moves.clear();
    sinceIrreversible.assign(1, start);
    quietPlies = 0;
    Judge();
}

TMoveMatch TReferee::Play(std::string_view text) {
    std::lock_guard<std::mutex> lock(RulesLock());
    static TMoveList list;
    TMoveGenerator.MakeMoveList(position.Board, position.Turn, &list);
    int* move = nullptr;
    const TMoveMatch match = MatchMove(text, list, &move);
    if (match != TMoveMatch::Found) return match;
    const int piece = position.Board[move[0]];
    const bool irreversible = list.IsCapture || piece == WMAN || piece == BMAN;
    moves.push_back(CopyMove(move));
    position.Play(moves.back().data());
    if (irreversible) {
        sinceIrreversible.clear();
        quietPlies = 0;
    } else {
        quietPlies++;
    }
    sinceIrreversible.push_back(position);
    ending = TGameEnd::None;
    // Judged under the lock already held.
    if (TMoveGenerator.NoMovesLeft(position.Board, position.Turn)) {
        ending = TGameEnd::NoMove;
        return match;
    }
    int seen = 0;
    for (const TPosition& p : sinceIrreversible) seen += SamePosition(p, position);
    if (seen >= 3)
        ending = TGameEnd::Repetition;
    else if (quietPlies >= QUIET_PLIES_TO_DRAW)
        ending = TGameEnd::FortyMoves;
    return match;
}

void TReferee::Judge() {
    std::lock_guard<std::mutex> lock(RulesLock());
    ending = TMoveGenerator.NoMovesLeft(position.Board, position.Turn) ? TGameEnd::NoMove
                                                                       : TGameEnd::None;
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

std::vector<std::string> TReferee::MoveTexts() const {
    std::vector<std::string> texts;
    for (const TMove& m : moves) texts.push_back(FullMoveText(m.data()));
    return texts;
}
