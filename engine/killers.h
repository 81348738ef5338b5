#pragma once

#include "engine/capacity.h"

// The last move that caused a cut-off, per ply.
class TKillers {
  public:
    constexpr TKillers() : killer{} {}

    void ClearKillers();
    // Stores move as the killer of ply unless it already is; score is not used.
    void UpdateKiller(int* move, int ply, int score);
    // 2000 when move is the killer of ply, else 0.
    int KillerIncrement(int* move, int ply);
    bool IsEquivalentMove(int* a, int* b);
    void CopyMove(int* to, int* from);

    int killer[MAX_PLY][32];  // zero-terminated moves; an empty list is a lone 0
};

extern class TKillers TKillers;
