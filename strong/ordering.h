#pragma once

#include <cstdint>
#include <cstring>

#include "core/board.h"
#include "strong/bitmove.h"

// What a search thread learns about quiet moves as it goes: how often a move (by side, origin
// and destination) refuted a position, and which reply refuted each move of the opponent.

namespace strong {

constexpr int kHistoryMax = 16384;

class MoveHistory {
  public:
    void Clear() {
        std::memset(history, 0, sizeof history);
        std::memset(counter, 0, sizeof counter);
    }
    // Between searches the old figures weigh half.
    void Age() {
        for (auto& bySide : history)
            for (auto& byFrom : bySide)
                for (int16_t& h : byFrom) h = int16_t(h / 2);
    }

    int Score(TPlayer side, const Move& m) const { return history[side][m.from][m.to]; }
    // A bonus (or, negative, a malus) pulled towards the bound so that figures stay in range
    // and recent results weigh most.
    void Update(TPlayer side, const Move& m, int bonus) {
        int16_t& h = history[side][m.from][m.to];
        const int magnitude = bonus < 0 ? -bonus : bonus;
        h = int16_t(h + bonus - h * magnitude / kHistoryMax);
    }

    const Move& Counter(TPlayer side, const Move& previous) const {
        return counter[side][previous.from][previous.to];
    }
    void SetCounter(TPlayer side, const Move& previous, const Move& reply) {
        counter[side][previous.from][previous.to] = reply;
    }

  private:
    int16_t history[2][32][32];
    Move counter[2][32][32];
};

}  // namespace strong
