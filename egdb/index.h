#pragma once

#include <cassert>
#include <cstdint>
#include <vector>

#include "core/board.h"
#include "core/movegen.h"

// Positions are stored with the side to move as Black: a position with White to move is
// turned by half a turn and its colours swapped first. A slice holds every placement of a
// given number of men and kings for the side to move ("mover") and its opponent ("other"),
// with the mover's and the other's leading man on a given rank of advance.

// The index arithmetic counts bits all the time: where the processor has an instruction for
// it, a copy of the hottest functions uses it, chosen when the program starts (on their
// definitions only). With g++ only: clang 14 calls such a function from another file by its
// resolver instead, and wants the attribute on every declaration.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define EGDB_COUNTS_BITS __attribute__((target_clones("popcnt", "default")))
#else
#define EGDB_COUNTS_BITS
#endif

const int EGDB_MAX_PIECES = 8;
const int EGDB_NO_MEN = 7;  // rank field of a side without men

// Squares 0..31 in internal board order; row = square / 4 (row 0 is Black's crowning row).
inline int EgdbInternal(int square) {
    assert(square >= 0 && square < 32);
    return 10 + square + square / 8;
}
int EgdbSquare(int internal);  // -1 for a non-playable index

struct TSliceKey {
    int moverMen = 0;
    int moverKings = 0;
    int otherMen = 0;
    int otherKings = 0;
    int moverRank = EGDB_NO_MEN;  // 0..6, how far the mover's leading man has come
    int otherRank = EGDB_NO_MEN;

    int Pieces() const { return moverMen + moverKings + otherMen + otherKings; }
    // The same placements seen from the other side.
    TSliceKey Swapped() const {
        return {otherMen, otherKings, moverMen, moverKings, otherRank, moverRank};
    }
    bool operator==(const TSliceKey&) const = default;
    // Dense number for lookup tables, below EGDB_KEY_COUNT.
    int Code() const {
        return ((((moverMen * 9 + moverKings) * 9 + otherMen) * 9 + otherKings) * 8 + moverRank) *
                   8 +
               otherRank;
    }
    // Name of the slice's files, e.g. "db2110-53"; '-' marks a side without men.
    void FileName(char* out, int size) const;
};

const int EGDB_KEY_COUNT = 9 * 9 * 9 * 9 * 8 * 8;

// Every slice of exactly `pieces` pieces, in a fixed order.
std::vector<TSliceKey> EgdbSlices(int pieces);

// A position in mover-as-Black form: square lists of each kind.
struct TEgdbPosition {
    int moverMen[EGDB_MAX_PIECES];
    int moverKings[EGDB_MAX_PIECES];
    int otherMen[EGDB_MAX_PIECES];
    int otherKings[EGDB_MAX_PIECES];
    TSliceKey key;
};

// Takes the board with `player` to move into mover form; false with more pieces than
// EGDB_MAX_PIECES or a man on its crowning row.
bool EgdbFromBoard(const int* board, TPlayer player, TEgdbPosition& position);
// Writes the position on a full board, mover as Black (to move).
void EgdbToBoard(const TEgdbPosition& position, int* board);

// The same position as sets of squares (bit s for square s), for the builder's and the
// probe's arithmetic without a board.
struct TEgdbBits {
    uint32_t moverMen = 0, moverKings = 0, otherMen = 0, otherKings = 0;
    bool operator==(const TEgdbBits&) const = default;
};

TEgdbBits EgdbBitsOf(const TEgdbPosition& position);
// EgdbFromBoard straight into bits.
bool EgdbBitsFromBoard(const int* board, TPlayer player, TEgdbBits& bits);
// The slice the position belongs to.
TSliceKey EgdbKeyOf(const TEgdbBits& bits);
// The position with the other side to move: turned by half a turn, colours swapped.
TEgdbBits EgdbSwapped(const TEgdbBits& bits);
TEgdbPosition EgdbPositionOf(const TEgdbBits& bits);
// Whether the mover has a capture (then it must take).
bool EgdbHasCapture(const TEgdbBits& bits);

// Squares next to each square: 0 and 1 towards square 0 (the mover's men's way), 2 and 3
// towards square 31; -1 off the board.
struct TEgdbSteps {
    int8_t to[32][4];
    TEgdbSteps();
};
extern const TEgdbSteps EgdbSteps;

// Gap-free numbering of the positions of one slice.
class TSliceIndex {
  public:
    explicit TSliceIndex(const TSliceKey& key);

    const TSliceKey& Key() const { return key; }
    uint64_t Size() const { return size; }
    // The position must belong to this slice.
    uint64_t Index(const TEgdbPosition& position) const;
    uint64_t Index(const TEgdbBits& bits) const;  // the same number, by bit arithmetic
    void Position(uint64_t index, TEgdbPosition& position) const;

  private:
    uint64_t OtherMenCount(const int* moverMen) const;
    uint64_t OtherMenIndex(const int* moverMen, const int* otherMen) const;

    TSliceKey key;
    uint64_t kingsCount;              // placements of all kings on the squares men leave
    uint64_t moverKingsCount;         // of the mover's kings alone, for the split
    std::vector<uint64_t> menOffset;  // by mover-men index: men placements before it
    uint64_t size;
};

uint64_t EgdbBinomial(int n, int k);

// The positions of a unit (a slice and, when it has one, its mirror: the same placements with
// the other side to move) numbered one after the other, the first slice's first. Units of
// eight pieces pass 2^31 positions.
struct TEgdbUnitIndex {
    uint64_t size[2] = {0, 0};

    uint64_t Total() const { return size[0] + size[1]; }
    int Part(uint64_t g) const { return g < size[0] ? 0 : 1; }
    uint64_t Local(uint64_t g) const { return g < size[0] ? g : g - size[0]; }
    uint64_t Global(int part, uint64_t i) const { return part ? size[0] + i : i; }
};

// Calls each(child) with the position after each of the mover's captures, seen from the side
// to move in it; list is the caller's, so that its buffers are not made for every call.
template <class F>
void EgdbForEachCapture(const TEgdbBits& bits, TMoveList& list, F&& each) {
    int board[BOARD_SIZE];
    EgdbToBoard(EgdbPositionOf(bits), board);
    class TMoveGenerator generator;
    generator.MakeMoveList(board, BLACK, &list);
    for (int m = 0; m < list.NumMoves; m++) {
        int child[BOARD_SIZE];
        for (int s = 0; s < BOARD_SIZE; s++) child[s] = board[s];
        generator.MakeMove(list.Moves[m], child);
        TEgdbBits next;
        EgdbBitsFromBoard(child, WHITE, next);
        each(next);
    }
}
