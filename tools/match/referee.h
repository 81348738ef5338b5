#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/fen.h"
#include "core/movegen.h"
#include "core/movetext.h"

bool SamePosition(const TPosition& a, const TPosition& b);

// The program's one move generator keeps its work in itself; threads that use the rules at
// the same time take turns through this lock.
std::mutex& RulesLock();

enum class TGameEnd {
    None,
    NoMove,      // the side to move has no legal move and loses
    Repetition,  // the same position, with the same side to move, for the third time: a draw
    FortyMoves,  // forty moves by each side without a man moved or a capture: a draw
};

// Plies without a man move or a capture after which the game is drawn.
const int QUIET_PLIES_TO_DRAW = 80;

// How a game the rules ended is told (a match's Termination tag), side being the side to move
// at the end: "White has no move", "the same position for the third time", ...; empty for None.
std::string EndingText(TGameEnd ending, TPlayer side);

// Keeps a game by the rules: plays moves given as text only when they are legal, and says when
// the game is over. Safe to use from several threads, one referee per thread.
class TReferee {
  public:
    using TMove = std::vector<int>;  // zero-terminated, as the move generator writes moves

    void Start(const TPosition& start);
    // Plays the move the text names in the current position (full or unambiguous short
    // notation); anything but Found leaves the game as it was.
    TMoveMatch Play(std::string_view text);

    const TPosition& Position() const { return position; }
    const TPosition& Initial() const { return initial; }
    const std::vector<TMove>& Moves() const { return moves; }
    // Full text of every move played, in order.
    std::vector<std::string> MoveTexts() const;
    TGameEnd Ending() const { return ending; }
    int QuietPlies() const { return quietPlies; }

  private:
    void Judge();

    TPosition initial;
    TPosition position;
    std::vector<TMove> moves;
    // The positions since the last man move or capture, the current one last: no earlier
    // position can come back.
    std::vector<TPosition> sinceIrreversible;
    int quietPlies = 0;
    TGameEnd ending = TGameEnd::None;
};
