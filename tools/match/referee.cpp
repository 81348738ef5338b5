/*
 * Keeps one game's position, move list and draw rules in step, set up by Start and advanced by
 * each legal Play. After either one the ending is worked out anew, under the lock that guards the
 * shared move generator.
 */
#include "tools/match/referee.h"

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
    draws.Start(start);
    Judge();
}

TMoveMatch TReferee::Play(std::string_view text) {
    std::lock_guard<std::mutex> lock(RulesLock());
    static TMoveList list;
    TMoveGenerator.MakeMoveList(position.Board, position.Turn, &list);
    int* move = nullptr;
    const TMoveMatch match = MatchMove(text, list, &move);
    if (match != TMoveMatch::Found) return match;
    // The found move points into the shared static list, which the next call refills, so the game
    // keeps its own copy.
    moves.push_back(CopyMove(move));
    position.Play(moves.back().data());
    draws.Play(moves.back().data());
    ending = TGameEnd::None;
    // Judged under the lock already held.
    if (TMoveGenerator.NoMovesLeft(position.Board, position.Turn)) {
        // A side without a move has lost, whatever the draw rules would say.
        ending = TGameEnd::NoMove;
        return match;
    }
    ending = draws.Draw();
    return match;
}

// Takes the lock itself, so the caller must not hold it.
void TReferee::Judge() {
    std::lock_guard<std::mutex> lock(RulesLock());
    ending = TMoveGenerator.NoMovesLeft(position.Board, position.Turn) ? TGameEnd::NoMove
                                                                       : TGameEnd::None;
}

std::vector<std::string> TReferee::MoveTexts() const {
    std::vector<std::string> texts;
    for (const TMove& m : moves) texts.push_back(FullMoveText(m.data()));
    return texts;
}
