#include "engine/evaluation.h"

void TMaterial::SetBoard(int* board) {
    posSum = whiteAdvance = blackAdvance = 0;
    whiteKings = blackKings = whiteMen = blackMen = 0;
    for (int s = 10; s <= 44; s++)
        if (board[s] < 4) AddPiece(board[s], s);
}

int TMaterial::GetMatEval(TPlayer side) const {
    const int b = 130 * blackKings + 100 * blackMen;
    const int w = 130 * whiteKings + 100 * whiteMen;
    // Nothing left to weigh: no material score rather than a division by zero.
    if (b + w == 0) return 0;
    const int v = (b - w) + (250 * (b - w)) / (b + w);
    return side == BLACK ? v : -v;
}

int TMaterial::GetPosEval(TPlayer side, int* board) const {
    int v = posSum;

    // A white man one step from crowning with a free path; only the first one found counts.
    if (board[37] == WMAN) {
        if (board[41] == EMPTY && board[42] == EMPTY) v = posSum - 26;
    } else if (board[38] == WMAN) {
        if (board[42] == EMPTY && board[43] == EMPTY) v = posSum - 26;
    } else if (board[39] == WMAN) {
        if (board[43] == EMPTY && board[44] == EMPTY) v = posSum - 26;
    } else if (board[40] == WMAN) {
        if (board[44] == EMPTY && board[39] != BKING) v = posSum - 26;
    }
    // The same for Black.
    if (board[17] == BMAN) {
        if (board[12] == EMPTY && board[13] == EMPTY) v += 26;
    } else if (board[16] == BMAN) {
        if (board[11] == EMPTY && board[12] == EMPTY) v += 26;
    } else if (board[15] == BMAN) {
        if (board[10] == EMPTY && board[11] == EMPTY) v += 26;
    } else if (board[14] == BMAN) {
        if (board[10] == EMPTY && board[15] != WKING) v += 26;
    }

    // The weaker side's king is hard to catch in a double corner.
    const int whiteTotal = whiteKings + whiteMen;
    const int blackTotal = blackKings + blackMen;
    for (int i = 0; i < 4; i++) {
        const int c = doubleCorners[i];
        if (blackTotal > whiteTotal && whiteKings < 3 && board[c] == WKING) v -= 15;
        if (whiteTotal > blackTotal && blackKings < 3 && board[c] == BKING) v += 15;
    }

    if (board[23] == BMAN && board[19] == WMAN) v += 5;
    if (board[31] == WMAN && board[35] == BMAN) v -= 5;
    if (board[44] == BMAN && (board[39] == BMAN || board[40] == BMAN)) v += 3;
    if (board[10] == WMAN && (board[14] == WMAN || board[15] == WMAN)) v -= 3;

    // Advancing men costs early and pays in the ending.
    const int men = whiteMen + blackMen;
    const int d = blackAdvance - whiteAdvance;
    if (men >= 16)
        v -= 2 * d;
    else if (men >= 12)
        v -= d;
    else if (men <= 8)
        v += 2 * d;

    const int blackIndex = (board[41] == BMAN ? 1 : 0) | (board[42] == BMAN ? 2 : 0) |
                           (board[43] == BMAN ? 4 : 0) | (board[44] == BMAN ? 8 : 0);
    const int whiteIndex = (board[13] == WMAN ? 1 : 0) | (board[12] == WMAN ? 2 : 0) |
                           (board[11] == WMAN ? 4 : 0) | (board[10] == WMAN ? 8 : 0);
    v += 3 * (BackRankTable[blackIndex] - BackRankTable[whiteIndex]);

    return side == BLACK ? v + 2 : 2 - v;
}
