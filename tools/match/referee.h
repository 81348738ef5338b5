#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/fen.h"
#include "core/movegen.h"
#include "core/movetext.h"
#include "record/draw_rules.h"

// The program's one move generator keeps its work in itself; threads that use the rules at
// the same time take turns through this lock.
std::mutex& RulesLock();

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
    int QuietPlies() const { return draws.QuietPlies(); }

  private:
    void Judge();

    TPosition initial;
    TPosition position;
    std::vector<TMove> moves;
    TDrawRules draws;
    TGameEnd ending = TGameEnd::None;
};
