#include "core/movegen.h"

#include <cassert>
#include <cstdint>

#include "core/position.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

inline namespace CORE_FLAVOUR {

constinit class TMoveGenerator TMoveGenerator;

}  // namespace CORE_FLAVOUR

// One per build of the rules, with the same name in every build: see flavour.h.
extern "C" const int quorl_one_rules_core_per_program = 0;

inline namespace CORE_FLAVOUR {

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

namespace {

// The board as bit masks, bit s for internal square s (all indices fit in 64 bits), so that
// the whole side is tested with a few shifts instead of a branch per square.
struct TSideMasks {
    uint64_t empty;
    uint64_t men;       // the side's men
    uint64_t kings;     // the side's kings
    uint64_t opponent;  // the other side's pieces
};

#if defined(__SSE2__)
inline uint64_t ByteMask(__m128i bytes, __m128i code) {
    return uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, code))));
}

inline TSideMasks Scan(const int* board, int player) {
    const __m128i empty = _mm_set1_epi8(EMPTY);
    const __m128i king = _mm_set1_epi8(char(player));
    const __m128i man = _mm_set1_epi8(char(player + 2));
    const __m128i otherKing = _mm_set1_epi8(char(1 - player));
    const __m128i otherMan = _mm_set1_epi8(char(3 - player));
    TSideMasks m{0, 0, 0, 0};
    // Indices 0 to 47, sixteen at a time, narrowed to bytes (codes are 0 to 5) so that one
    // compare tests sixteen squares; the frame squares among them match no piece code.
    for (int s = 0; s < 48; s += 16) {
        const __m128i* p = reinterpret_cast<const __m128i*>(board + s);
        const __m128i low = _mm_packs_epi32(_mm_loadu_si128(p), _mm_loadu_si128(p + 1));
        const __m128i high = _mm_packs_epi32(_mm_loadu_si128(p + 2), _mm_loadu_si128(p + 3));
        const __m128i bytes = _mm_packs_epi16(low, high);
        m.empty |= ByteMask(bytes, empty) << s;
        m.kings |= ByteMask(bytes, king) << s;
        m.men |= ByteMask(bytes, man) << s;
        m.opponent |= (ByteMask(bytes, otherKing) | ByteMask(bytes, otherMan)) << s;
    }
    return m;
}
#else
inline TSideMasks Scan(const int* board, int player) {
    TSideMasks m{0, 0, 0, 0};
    for (int s = 10; s <= 44; s++) {
        const int c = board[s];
        const uint64_t bit = uint64_t(1) << s;
        m.empty |= c == EMPTY ? bit : 0;
        m.kings |= c == player ? bit : 0;
        m.men |= c == player + 2 ? bit : 0;
        m.opponent |= (c <= 3 && (c & 1) != player) ? bit : 0;
    }
    return m;
}
#endif

inline uint64_t Shift(uint64_t x, int d) {
    return d > 0 ? x << d : x >> -d;
}

// Squares of the side's pieces that have a jump, by the directions of each piece kind.
inline uint64_t JumpSources(const TSideMasks& m, int player) {
    const int f1 = player == WHITE ? 4 : -5, f2 = player == WHITE ? 5 : -4;
    const int b1 = -f1, b2 = -f2;
    auto from = [&m](int d) { return Shift(m.opponent, -d) & Shift(m.empty, -2 * d); };
    return ((m.men | m.kings) & (from(f1) | from(f2))) | (m.kings & (from(b1) | from(b2)));
}

inline uint64_t StepSources(const TSideMasks& m, int player) {
    const int f1 = player == WHITE ? 4 : -5, f2 = player == WHITE ? 5 : -4;
    const int b1 = -f1, b2 = -f2;
    auto from = [&m](int d) { return Shift(m.empty, -d); };
    return ((m.men | m.kings) & (from(f1) | from(f2))) | (m.kings & (from(b1) | from(b2)));
}

}  // namespace

void TMoveGenerator::MakeMoveList(int* board, TPlayer player, TMoveList* list) {
    MoveLength = 0;
    list->NumMoves = 0;
    list->IsCapture = false;
    Board = board;
    Player = player;
    List = list;
    // The list is the one the recursive worker alone builds square by square: plain steps
    // until the first jump is found, then only the completed capture sequences. So when the
    // side has a jump anywhere, the worker runs for the pieces that can jump, in square order;
    // otherwise the plain steps are listed here directly.
    const TSideMasks m = Scan(board, player);
    uint64_t jumps = JumpSources(m, player);
    if (jumps) {
        list->IsCapture = true;
        while (jumps) {
            const int s = __builtin_ctzll(jumps);
            jumps &= jumps - 1;
            MakeMoveListAux(s, 0);
        }
        return;
    }
    // Plain steps, by origin and then in the piece's direction order. Each candidate is
    // written unconditionally and kept by adding its bit to the count, which spares a
    // hard-to-predict branch per square; a full list writes into a scratch buffer instead.
    int scratch[3];
    int n = 0;
    uint64_t pieces = StepSources(m, player);
    while (pieces) {
        const int s = __builtin_ctzll(pieces);
        pieces &= pieces - 1;
        const int first = player * 2;
        const int last = first + int((m.kings >> s) & 1) * 2 + 2;
        for (int k = first; k < last; k++) {
            const int t = s + Directions[k];
            const int free = int((m.empty >> t) & 1);
            int* out = n < MOVES_PER_LIST ? list->Moves[n] : scratch;
            out[0] = s;
            out[1] = t;
            out[2] = 0;
            n += free & int(n < MOVES_PER_LIST);
        }
    }
    assert(n >= 0 && n <= MOVES_PER_LIST);
    list->NumMoves = n;
}

void TMoveGenerator::MakeMoveListAux(int square, int depth) {
    int* B = Board;
    const int piece = B[square];
    const TPlayer opponent = Other(Player);
    const int first = (piece % 2) * 2;
    const int last = first + (piece <= 1 ? 4 : 2);

    assert(IsPlayableSquare(square) && IsPiece(piece));
    assert(MoveLength + 1 < SEQUENCE_LENGTH);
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
    assert(List->NumMoves >= 0 && List->NumMoves <= MOVES_PER_LIST);
    assert(MoveLength >= 2 && MoveLength < SEQUENCE_LENGTH);
    if (List->NumMoves >= MOVES_PER_LIST || MoveLength + 1 > MOVE_BUFFER_LENGTH) return;
    CurrentMove[MoveLength] = 0;
    int* out = List->Moves[List->NumMoves];
    for (int i = 0; i <= MoveLength; i++) out[i] = CurrentMove[i];
    List->NumMoves++;
}

void TMoveGenerator::MakeMove(const int* move, int* board) {
    PlayMove(board, move);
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
    const TSideMasks m = Scan(board, player);
    if (JumpSources(m, player)) return TEST_POS_CAPTURE;
    return StepSources(m, player) ? TEST_POS_STEPS : TEST_POS_NO_MOVE;
}
#endif

}  // namespace CORE_FLAVOUR
