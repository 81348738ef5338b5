#pragma once

#include <initializer_list>

#include "core/board.h"
#include "engine/metrics.h"

// Positional weights by piece code (0..3) and internal square.
class PositionalWeigth {
  public:
    // The weights are installed on construction, so the program-wide object is ready (and
    // constant-initialised) before anything can search.
    constexpr PositionalWeigth() : weight{} { MiddleGameValues(); }

    constexpr void MiddleGameValues() {
        for (int s = 10; s <= 44; s++) weight[BKING][s] = weight[BMAN][s] = 0;
        auto set = [this](int s, int king, int man) {
            weight[BKING][s] = king;
            weight[BMAN][s] = man;
        };
        for (int s : {10, 11, 12}) set(s, -5, 15);
        set(13, 0, 15);
        set(14, -5, -1);
        for (int s : {20, 21, 24, 25, 29, 30, 33, 34}) set(s, 5, 1);
        for (int s : {22, 23, 31, 32, 40}) set(s, -5, -1);
        set(41, 0, -1);
        for (int s : {42, 43, 44}) set(s, -5, 0);
        // White's tables are Black's turned by half a turn of the board.
        for (int s = 10; s <= 44; s++) {
            weight[WKING][s] = weight[BKING][54 - s];
            weight[WMAN][s] = weight[BMAN][54 - s];
        }
    }

    int weight[4][45];
};

extern class PositionalWeigth PositionalWeigth;

// Bonus by the 4-bit occupancy pattern of a side's home row.
inline constexpr int BackRankTable[16] = {0, -1, 1, 0, 1, 1, 2, 1, 1, 0, 7, 4, 2, 2, 9, 8};

// Material and position summary, kept move by move; a plain value copied from ply to ply.
struct TMaterial {
    int posSum = 0;        // weights of Black's pieces minus those of White's
    int whiteAdvance = 0;  // sum of the rows of White's men
    int blackAdvance = 0;  // sum of 7 - row of Black's men
    int whiteKings = 0;
    int blackKings = 0;
    int whiteMen = 0;
    int blackMen = 0;
    int doubleCorners[4] = {14, 10, 44, 40};

    void SetBoard(int* board);
    inline void AddPiece(int piece, int square);
    inline void DeletePiece(int piece, int square);
    // Material score for side; 0 on a board without pieces.
    int GetMatEval(TPlayer side) const;
    // Positional score for side, including its bonus of 2; board must agree with the summary.
    int GetPosEval(TPlayer side, int* board) const;
};

static_assert(sizeof(TMaterial) == 44);

inline void TMaterial::AddPiece(int piece, int square) {
    switch (piece) {
        case WKING:
            whiteKings++;
            posSum -= PositionalWeigth.weight[WKING][square];
            break;
        case BKING:
            blackKings++;
            posSum += PositionalWeigth.weight[BKING][square];
            break;
        case WMAN:
            whiteMen++;
            whiteAdvance += TMetrics.Row[square];
            posSum -= PositionalWeigth.weight[WMAN][square];
            break;
        case BMAN:
            blackMen++;
            blackAdvance += 7 - TMetrics.Row[square];
            posSum += PositionalWeigth.weight[BMAN][square];
            break;
        default:
            break;
    }
}

inline void TMaterial::DeletePiece(int piece, int square) {
    switch (piece) {
        case WKING:
            whiteKings--;
            posSum += PositionalWeigth.weight[WKING][square];
            break;
        case BKING:
            blackKings--;
            posSum -= PositionalWeigth.weight[BKING][square];
            break;
        case WMAN:
            whiteMen--;
            whiteAdvance -= TMetrics.Row[square];
            posSum += PositionalWeigth.weight[WMAN][square];
            break;
        case BMAN:
            blackMen--;
            blackAdvance -= 7 - TMetrics.Row[square];
            posSum -= PositionalWeigth.weight[BMAN][square];
            break;
        default:
            break;
    }
}
