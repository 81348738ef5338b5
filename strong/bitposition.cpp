/*
 * Converts between the bitboard position and the rules core's 55-int board, and computes the
 * position's key from scratch. Both ways of making a position here fill the sets and the side
 * first and the key last, because ComputeKey reads them all. Moves keep that key up to date by XOR
 * in the header's templates, and IsConsistent compares the outcome with a fresh computation.
 */
#include "strong/bitposition.h"

#include <initializer_list>

namespace strong {

Position Position::Start() {
    Position p{};
    p.pieces[WHITE] = InternalRange(10, 22);
    p.pieces[BLACK] = InternalRange(32, 44);
    p.kings = 0;
    p.side = BLACK;
    p.key = p.ComputeKey();
    return p;
}

Position Position::FromBoard(const int* board, TPlayer side) {
    Position p{};
    for (int s = 0; s < kSquares; s++) {
        const int code = board[InternalSquareOf(s)];
        if (!IsPiece(code)) continue;
        // The parity of a piece code is its owner's index in pieces, and piece codes up to BKING
        // are kings.
        p.pieces[code % 2] |= Bit(s);
        if (code <= BKING) p.kings |= Bit(s);
    }
    p.side = side;
    p.key = p.ComputeKey();
    return p;
}

void Position::ToBoard(int* board) const {
    ClearBoard(board);
    for (int s = 0; s < kSquares; s++) {
        const Bitboard bit = Bit(s);
        for (TPlayer p : {WHITE, BLACK})
            if (pieces[p] & bit) board[InternalSquareOf(s)] = PieceCode(p, (kings & bit) != 0);
    }
}

TPosition Position::ToCore() const {
    TPosition position;
    ToBoard(position.Board);
    position.Turn = side;
    return position;
}

uint64_t Position::ComputeKey() const {
    uint64_t k = side == BLACK ? kZobrist.blackToMove : 0;
    for (TPlayer p : {WHITE, BLACK}) {
        for (Bitboard set = pieces[p]; set != 0;) {
            const int s = PopLowest(set);
            k ^= kZobrist.piece[PieceCode(p, (kings & Bit(s)) != 0)][s];
        }
    }
    return k;
}

bool Position::IsConsistent() const {
    return (pieces[WHITE] & pieces[BLACK]) == 0 && (kings & ~Occupied()) == 0 &&
           (side == WHITE || side == BLACK) && key == ComputeKey();
}

}  // namespace strong
