#include "movegen.h"

constinit class TMoveGenerator TMoveGenerator;

TMoveList::TMoveList() {
#ifndef CORE_POINTERS_IN_LIST
    Moves = new int*[MOVES_PER_LIST];
#endif
    for (int i = 0; i < MOVES_PER_LIST; i++) Moves[i] = new int[MOVE_BUFFER_LENGTH];
}

TMoveList::~TMoveList() {
    for (int i = 0; i < MOVES_PER_LIST; i++) delete[] Moves[i];
#ifndef CORE_POINTERS_IN_LIST
    delete[] Moves;
#endif
}

void TMoveGenerator::InitBoard(int* board) {
    for (int i = 0; i <= 54; i++) board[i] = BORDER;
    for (int i = 10; i <= 44; i++) board[i] = EMPTY;
    for (int i = 10; i <= 22; i++) board[i] = WMAN;
    for (int i = 32; i <= 44; i++) board[i] = BMAN;
    board[18] = board[27] = board[36] = BORDER;
}

void TMoveGenerator::MakeMoveList(int* board, TPlayer player, TMoveList* list) {
    MoveLength = 0;
    list->NumMoves = 0;
    list->IsCapture = false;
    Board = board;
    Player = player;
    List = list;
    for (int s = 10; s <= 44; s++)
        if (IsPiece(board[s]) && BelongsTo(board[s], player)) MakeMoveListAux(s, 0);
}

void TMoveGenerator::MakeMoveListAux(int square, int depth) {
    int* B = Board;
    const int piece = B[square];
    const TPlayer opponent = Other(Player);
    const int first = (piece % 2) * 2;
    const int last = first + (piece <= 1 ? 4 : 2);

    CurrentMove[MoveLength++] = square;
    bool end = true;
    for (int k = first; k < last; k++) {
        const int d = Directions[k];
        const int t = square + d;
        if (B[t] == EMPTY) {
            if (!List->IsCapture && MoveLength == 1) {
                CurrentMove[MoveLength++] = t;
                SaveMove();
                MoveLength--;
            }
        } else if (IsPiece(B[t]) && BelongsTo(B[t], opponent) && B[t + d] == EMPTY) {
            if (!List->IsCapture) {
                List->IsCapture = true;
                List->NumMoves = 0;
            }
            CurrentMove[MoveLength++] = t;
            const int landing = t + d;
            B[landing] = B[square];
            const int captured = B[t];
            B[square] = EMPTY;
            B[t] = EMPTY;
            MakeMoveListAux(landing, depth + 1);
            B[square] = B[landing];
            B[t] = captured;
            B[landing] = EMPTY;
            MoveLength--;
            end = false;
        }
    }
    if (depth > 0 && end) SaveMove();
    MoveLength--;
}

// A full list, or a move longer than a buffer, stops storing instead of writing past the
// storage: every move that fits keeps its place in the generation order.
void TMoveGenerator::SaveMove() {
    if (List->NumMoves >= MOVES_PER_LIST || MoveLength + 1 > MOVE_BUFFER_LENGTH) return;
    CurrentMove[MoveLength] = 0;
    int* out = List->Moves[List->NumMoves];
    for (int i = 0; i <= MoveLength; i++) out[i] = CurrentMove[i];
    List->NumMoves++;
}

void TMoveGenerator::MakeMove(int* move, int* board) {
    int p = board[move[0]];
    int i = 0;
    for (; move[i] != 0; i++) board[move[i]] = EMPTY;
    const int d = move[i - 1];
    if ((d < 14 || d > 40) && p > 1) p -= 2;
    board[d] = p;
}

bool TMoveGenerator::NoMovesLeft(int* board, TPlayer player) {
    const TPlayer opponent = Other(player);
    for (int i = 0; i <= 44; i++) {
        const int c = board[i];
        if (!IsPiece(c) || !BelongsTo(c, player)) continue;
        const int first = (c % 2) * 2;
        const int last = first + (c <= 1 ? 4 : 2);
        for (int k = first; k < last; k++) {
            const int d = Directions[k];
            if (board[i + d] == EMPTY) return false;
            if (IsPiece(board[i + d]) && BelongsTo(board[i + d], opponent) &&
                board[i + 2 * d] == EMPTY)
                return false;
        }
    }
    return true;
}

#ifdef CORE_HAS_TESTPOS
int TMoveGenerator::TestPos(int* board, TPlayer player) {
    const TPlayer opponent = Other(player);
    int result = 0;
    for (int i = 0; i <= 44; i++) {
        const int c = board[i];
        if (!IsPiece(c) || !BelongsTo(c, player)) continue;
        const int first = (c % 2) * 2;
        const int last = first + (c <= 1 ? 4 : 2);
        for (int k = first; k < last; k++) {
            const int d = Directions[k];
            if (board[i + d] == EMPTY) result = 2;
            if (IsPiece(board[i + d]) && BelongsTo(board[i + d], opponent) &&
                board[i + 2 * d] == EMPTY)
                return 1;
        }
    }
    return result;
}
#endif
